/*
 * Holds C streams in owning pointers so that early returns still close them; a writer's failure
 * sticks until close() reports it.
 */
#include "base/binary_file.h"

#include "base/file_system.h"

namespace veskor {

void FileCloser::operator()(std::FILE* file) const {
  // A writer's own close() reports; here nobody is left to tell.
  (void)std::fclose(file);
}

FileWriter::FileWriter(const NativePath& path) : file_(open_binary_file(path, FileAccess::Write)) {}

bool FileWriter::write(std::string_view bytes) {
  if (!file_ || failed_) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) failed_ = true;
  return !failed_;
}

bool FileWriter::close() {
  if (!file_) return false;
  // release() comes first so that the destructor cannot close the stream again. fclose flushes
  // buffered bytes, so a full disk may show only here.
  bool closed = std::fclose(file_.release()) == 0;
  return closed && !failed_;
}

std::optional<std::string> read_file_prefix(const NativePath& path, std::size_t limit) {
  std::unique_ptr<std::FILE, FileCloser> file(open_binary_file(path, FileAccess::Read));
  if (!file) return std::nullopt;
  std::string text(limit, '\0');
  std::size_t read = std::fread(text.data(), 1, text.size(), file.get());
  // A short count means either end of file or a failure, and only ferror tells them apart.
  if (std::ferror(file.get())) return std::nullopt;
  text.resize(read);
  return text;
}

}  // namespace veskor
