// libzip is linked into the Windows program: its extractor is the shared one.
#include "updates/zip_extract.h"

namespace veskor::updates {

ZipExtractor system_zip_extractor() { return extract_zip; }

}  // namespace veskor::updates
