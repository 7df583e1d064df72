/*
 * Builds a WebKitGTK content-blocker list as JSON, compiles it, and recognises the load errors
 * that list causes. The rules start with one that blocks everything, and the ones after it lift
 * the block for the site's hosts and the local origin. Compilation is asynchronous in the engine,
 * so compile_top_level_guard starts it and turns the main context until compiled() has filled the
 * Compilation they share.
 */
#include "platform/linux/gtk_top_level_guard.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/json.h"
#include "base/site_url.h"
#include "webshell/local_origin.h"

namespace veskor::platform {
namespace {

constexpr char guard_identifier[] = "veskor-top-level-guard";
// The engine's policy error for a load its content blocker stopped; the
// public enum does not name it.
constexpr int blocked_by_content_blocker = 104;

// Makes a host or scheme match literally inside a url-filter: "a.b" becomes "a\.b", so its dot no
// longer matches any other character.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

Json top_level_rule(const std::string& url_filter, const char* action) {
  return {{"trigger", {{"url-filter", url_filter}, {"resource-type", {"document"}}, {"load-context", {"top-frame"}}}},
          {"action", {{"type", action}}}};
}

// The engine compiles into a folder; the compiled list stays in memory once
// loaded, so the folder goes as soon as the list is compiled.
class ScratchFolder {
 public:
  static std::expected<ScratchFolder, std::string> make() {
    GError* error = nullptr;
    gchar* path = g_dir_make_tmp("veskor-guard-XXXXXX", &error);
    if (!path) {
      std::string text = error->message;
      g_error_free(error);
      return std::unexpected(text);
    }
    ScratchFolder folder(path);
    g_free(path);
    return folder;
  }
  // Emptying the source matters because make() moves its local folder into the result; the local's
  // destructor would otherwise delete the folder still in use.
  ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;  // a leftover folder in the temporary folder harms nobody
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  explicit ScratchFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

struct Compilation {
  bool done = false;
  UserContentFilterPtr filter;
  std::string error;
};

void compiled(GObject* store, GAsyncResult* result, gpointer data) {
  auto* compilation = static_cast<Compilation*>(data);
  GError* error = nullptr;
  compilation->filter.reset(
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error));
  if (error) {
    compilation->error = error->message;
    g_error_free(error);
  }
  // Set on failure as well as success, since the waiting loop ends on this flag alone.
  compilation->done = true;
}

}  // namespace

void UserContentFilterUnref::operator()(WebKitUserContentFilter* filter) const {
  webkit_user_content_filter_unref(filter);
}

std::string top_level_guard_rules() {
  Json rules = Json::array();
  // Has to come first: ignore-previous-rules cancels only rules that stand before it.
  rules.push_back(top_level_rule(".*", "block"));
  // The slash after the host ends the name, so a longer host that merely begins with a site host
  // stays blocked.
  for (const std::string& host : site_hosts()) {
    // Either site host without a port; credentials do not change the site.
    rules.push_back(top_level_rule("^https://([^/@]*@)?" + escaped(host) + "/", "ignore-previous-rules"));
    rules.push_back(top_level_rule("^blob:https://" + escaped(host) + "/", "ignore-previous-rules"));
  }
  rules.push_back(
      top_level_rule("^" + escaped(webshell::local_origin.scheme) + "://" + escaped(webshell::local_origin.host) + "/",
                     "ignore-previous-rules"));
  return rules.dump();
}

std::expected<UserContentFilterPtr, std::string> compile_top_level_guard() {
  auto folder = ScratchFolder::make();
  if (!folder) return std::unexpected("no folder to compile the navigation guard in: " + folder.error());
  std::string rules = top_level_guard_rules();
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder->path().c_str());
  GBytes* source = g_bytes_new(rules.data(), rules.size());
  Compilation compilation;
  // The callback writes into a local of this function, so the loop below may not leave before it
  // has run. Each turn blocks until something is ready and may dispatch unrelated main-loop work
  // too.
  webkit_user_content_filter_store_save(store, guard_identifier, source, nullptr, compiled, &compilation);
  while (!compilation.done) g_main_context_iteration(nullptr, TRUE);
  g_bytes_unref(source);
  g_object_unref(store);
  if (!compilation.filter) return std::unexpected("the navigation guard did not compile: " + compilation.error);
  return std::move(compilation.filter);
}

// Error codes are unique only within their domain, so both are compared; a null error gives false.
bool stopped_by_guard(const GError* error) {
  return error && error->domain == WEBKIT_POLICY_ERROR && error->code == blocked_by_content_blocker;
}

}  // namespace veskor::platform
