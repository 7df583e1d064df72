// The services module's loader: the program's HTTP client, key storage and
// ZIP extractor when the module beside it cannot be loaded, and the loader's
// errors.
#include "platform/linux/services_module.h"

#include <gtest/gtest.h>

#include <fstream>

#include "identity/key_storage.h"
#include "scratch_folder.h"

namespace veskor::platform {
namespace {

TEST(ServicesModule, ALoadThatFailsSaysWhy) {
  veskor::testing::ScratchFolder scratch;
  std::ofstream(scratch.path() / "not-a-module.so") << "plain text\n";
  for (const auto& path : {scratch.path() / "absent.so", scratch.path() / "not-a-module.so"}) {
    SCOPED_TRACE(path.string());
    auto module = load_services_module(path);
    ASSERT_FALSE(module);
    EXPECT_TRUE(module.error().starts_with("cannot load the services module: ")) << module.error();
    EXPECT_NE(module.error().find(path.filename().string()), std::string::npos) << module.error();
  }
  auto module = load_services_module(VESKOR_SERVICES_MODULE);
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ(load_services_module(VESKOR_SERVICES_MODULE), module);  // loaded once
  // The module's extractor is the shared one (its cases are the updates
  // layer's): what is not a ZIP archive is refused.
  const std::string text = "not an archive";
  auto extracted = (*module)->extract_zip(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                          scratch.path());
  EXPECT_FALSE(extracted);
}

// The test program has no module beside it, as a program whose module went
// missing: each service fails when used, with the loader's reason, and the
// program's start never notices.
TEST(ServicesModule, WithoutTheModuleTheServicesFailAtTheirFirstUse) {
  auto client = updates::make_system_http_client();
  ASSERT_TRUE(client);
  updates::HttpResponseHandler handler{[](const updates::ResponseHead&) { return updates::BodyChoice::Read; },
                                       [](std::span<const std::uint8_t>) { return updates::BodyChoice::Read; }};
  auto answer = client->get({"https://localhost/api/health", {}}, handler);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("cannot load the services module: ")) << answer.error();

  auto storage = identity::make_system_key_storage("localhost.app");
  ASSERT_TRUE(storage);
  identity::KeyStorageHandle provider = 0;
  EXPECT_EQ(storage->open_storage_provider(provider, "Microsoft Software Key Storage Provider", 0),
            identity::nte_prov_dll_not_found);
  EXPECT_EQ(provider, 0U);
  EXPECT_EQ(storage->free_object(1), identity::nte_prov_dll_not_found);

  veskor::testing::ScratchFolder scratch;
  auto extracted = updates::system_zip_extractor()({}, scratch.path());
  ASSERT_FALSE(extracted);
  EXPECT_TRUE(extracted.error().starts_with("cannot load the services module: ")) << extracted.error();
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace
}  // namespace veskor::platform
