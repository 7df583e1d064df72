/*
 * Turns one JSON event into calls on the handlers the host registered, and reads back what they
 * did as a JSON answer. drive() finds the webview and picks a helper by the event's name; the
 * helper fills an arguments object, invokes the handlers on the calling thread and looks at the
 * fields they set. The event is recorded with its answer after the handlers have run, so lines
 * recorded by the handlers come before it. Error answers are returned without being recorded.
 */
#include "driver.h"

#include <algorithm>
#include <utility>

#include "objects.h"

namespace veskor::webview2::standin {

using nlohmann::json;

namespace {

WebView* find_webview(const json& event) {
  // Without an id the event goes to webview 1, the id the first view gets.
  int id = event.value("webview", 1);
  for (WebView* webview : state().webviews) {
    if (webview->id == id) return webview;
  }
  return nullptr;
}

std::string read_stream(IStream* stream) {
  std::string bytes;
  if (!stream) return bytes;
  // The host may have left the position at the end after writing, so reading starts from the
  // front. A body of 5000 bytes then comes as 4096, 904 and a read of 0 that ends the loop.
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  char buffer[4096];
  ULONG read = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0) bytes.append(buffer, read);
  return bytes;
}

json describe_response(ICoreWebView2WebResourceResponse* response) {
  // JSON null tells "the host set no response" apart from an empty response.
  if (!response) return nullptr;
  int status = 0;
  response->get_StatusCode(&status);
  CoTaskMemString reason;
  response->get_ReasonPhrase(reason.put());
  json headers = json::array();
  ComPtr<ICoreWebView2HttpResponseHeaders> header_object;
  response->get_Headers(header_object.put());
  // Only the stand-in's own response objects can list their headers.
  if (auto* own = dynamic_cast<ResponseHeaders*>(header_object.get())) {
    for (const auto& [name, value] : own->headers) headers.push_back({name, value});
  }
  ComPtr<IStream> content;
  response->get_Content(content.put());
  return {
      {"status", status}, {"reason", narrow(reason.get())}, {"headers", headers}, {"body", read_stream(content.get())}};
}

json navigation_starting(WebView& webview, const json& event) {
  auto args = make<NavigationStartingArgs>();
  args->uri = event.value("uri", "");
  args->user_initiated = event.value("userInitiated", false);
  args->redirected = event.value("redirected", false);
  // Taken before the handlers run, so a cancelled navigation uses up a number too.
  args->navigation_id = state().next_navigation++;
  for (auto& handler : webview.navigation_starting.handlers()) handler->Invoke(&webview, args.get());
  // Returns before `pending` is touched: a cancelled navigation leaves an earlier uncommitted one
  // waiting.
  if (args->cancel) return {{"cancelled", true}};
  // A new navigation takes the place of one that has not committed.
  webview.pending = WebView::Navigation{args->uri, args->navigation_id};
  if (event.value("commit", true)) webview.commit(args->uri, args->navigation_id);
  return {{"cancelled", false}};
}

json commit(WebView& webview) {
  if (!webview.pending) return {{"committed", false}};
  // A copy, so the address and id stay valid whatever commit() does to `pending`.
  WebView::Navigation navigation = *webview.pending;
  webview.commit(navigation.uri, navigation.id);
  return {{"committed", true}};
}

// Completes the views held back so far, in the order they were asked for.
json complete_controllers() {
  // The list is emptied first. A view that a completion handler asks for during the loop lands in
  // the new list and waits for the next completeControllers.
  auto held = std::exchange(state().held_controllers, {});
  for (auto& complete : held) complete();
  return {{"completed", held.size()}};
}

json new_window_requested(WebView& webview, const json& event) {
  auto args = make<NewWindowRequestedArgs>();
  args->uri = event.value("uri", "");
  args->user_initiated = event.value("userInitiated", false);
  // A plain pointer, because the arguments own the function that captures it and a counted one
  // would keep them alive for good. It is valid when the function runs: the deferral holds a
  // reference to the arguments.
  NewWindowRequestedArgs* raw = args.get();
  std::string uri = args->uri;
  // Reads the fields when the deferral completes, so it reports what the host set after its
  // handler returned.
  args->on_deferral_complete = [raw, uri, id = webview.id] {
    record({{"event", "newWindowRequestCompleted"},
            {"webview", id},
            {"uri", uri},
            {"handled", raw->handled},
            {"newWindow", static_cast<bool>(raw->new_window)}});
  };
  for (auto& handler : webview.new_window_requested.handlers()) handler->Invoke(&webview, args.get());
  // The values as the handlers left them; for a deferred request they can still change, and the
  // record then has the final ones.
  return {{"handled", args->handled}, {"newWindow", static_cast<bool>(args->new_window)}, {"deferred", args->deferred}};
}

json web_message(WebView& webview, const json& event) {
  auto args = make<WebMessageReceivedArgs>();
  args->source = event.value("source", "");
  args->json = event.value("json", "");
  // Set only for a posted string. Without it TryGetWebMessageAsString fails, as for any other
  // posted value.
  if (event.contains("string")) args->text = event["string"].get<std::string>();
  int delivered = 0;
  if (event.contains("frame")) {
    // A frame's message goes to that frame's handlers, never the webview's.
    std::string name = event["frame"].get<std::string>();
    for (auto& frame : webview.frames) {
      // Frames that share the name all get the message; a name that no frame has gives
      // "delivered": 0.
      if (frame->name() != name) continue;
      for (auto& handler : frame->message_handlers.handlers()) {
        handler->Invoke(frame.get(), args.get());
        ++delivered;
      }
    }
  } else {
    for (auto& handler : webview.web_message_received.handlers()) {
      handler->Invoke(&webview, args.get());
      ++delivered;
    }
  }
  return {{"delivered", delivered}};
}

json web_resource_requested(WebView& webview, const json& event) {
  auto context = static_cast<WebResourceContext>(event.value("context", 1));
  std::string uri = event.value("uri", "");
  bool cross_origin_frame = event.value("crossOriginFrame", false);
  // One filter must pass all three checks by itself: the context, the reach into cross-origin
  // frames (asked only for such a frame) and the address.
  bool matched = std::ranges::any_of(webview.filters, [&](const ResourceFilter& filter) {
    return (filter.context == WebResourceContext::All || filter.context == context) &&
           (!cross_origin_frame || filter.reaches_cross_origin_frames) && filter_matches(filter.uri, uri);
  });
  // Handlers are not run for a request that no filter takes.
  if (!matched) return {{"matched", false}, {"response", nullptr}, {"deferred", false}};
  auto args = make<WebResourceRequestedArgs>();
  args->request->uri = uri;
  args->request->method = event.value("method", "GET");
  args->context = context;
  WebResourceRequestedArgs* raw = args.get();
  // Describes the response at completion, so the host has to put it before it completes the
  // deferral. The plain pointer follows the same rule as in new_window_requested.
  args->on_deferral_complete = [raw, uri, id = webview.id] {
    record({{"event", "webResourceResponse"},
            {"webview", id},
            {"uri", uri},
            {"response", describe_response(raw->response.get())}});
  };
  for (auto& handler : webview.web_resource_requested.handlers()) handler->Invoke(&webview, args.get());
  // A deferred request answers null here even if the handler already completed its deferral; the
  // response is then in the record.
  json response = args->deferred ? json(nullptr) : describe_response(args->response.get());
  return {{"matched", true}, {"response", response}, {"deferred", args->deferred}};
}

json frame_created(WebView& webview, const json& event) {
  auto frame = make<Frame>(event.value("name", ""));
  // Kept on the webview so that a later webMessage can find the frame by name.
  webview.frames.push_back(frame);
  auto args = make<FrameCreatedArgs>();
  args->frame = frame;
  int delivered = 0;
  for (auto& handler : webview.frame_created.handlers()) {
    handler->Invoke(&webview, args.get());
    ++delivered;
  }
  return {{"delivered", delivered}};
}

// A site setting a cookie: it goes into the profile of the webview's environment.
json set_cookie(WebView& webview, const json& event) {
  ComPtr<ICoreWebView2Environment> environment;
  webview.get_Environment(environment.put());
  auto* own = dynamic_cast<Environment*>(environment.get());
  if (!own || !own->profile) return {{"stored", false}};
  HRESULT stored = own->profile->set_cookie(event.value("name", ""), event.value("value", ""));
  return {{"stored", SUCCEEDED(stored)}};
}

}  // namespace

// Each call takes one unit off the pattern and recurses on the rest. "a*c" against "abbc": a
// matches, then the star tries to skip 0, 1 and 2 characters of "bbc", and after 2 the rest "c"
// matches.
bool filter_matches(std::string_view pattern, std::string_view uri) {
  // Makes the match cover the whole address: "ab" does not take "abc".
  if (pattern.empty()) return uri.empty();
  char first = pattern.front();
  if (first == '*') {
    // The last round skips everything that is left, so "a*" takes both "a" and "abc".
    for (std::size_t skip = 0; skip <= uri.size(); ++skip) {
      if (filter_matches(pattern.substr(1), uri.substr(skip))) return true;
    }
    return false;
  }
  // Stands after the star, the one unit that can match nothing; the others need a character.
  if (uri.empty()) return false;
  if (first == '?') return filter_matches(pattern.substr(1), uri.substr(1));
  // A backslash at the very end of the pattern has nothing to escape and is compared as itself
  // below.
  if (first == '\\' && pattern.size() > 1) {
    return pattern[1] == uri.front() && filter_matches(pattern.substr(2), uri.substr(1));
  }
  return first == uri.front() && filter_matches(pattern.substr(1), uri.substr(1));
}

json drive(const json& event) {
  std::string name = event.value("event", "");
  json answer;
  // Handled before the webview is looked up, since there may be none until the held views are
  // completed.
  if (name == "completeControllers") {
    answer = complete_controllers();
    json line = event;
    line["answer"] = answer;
    record(line);
    return answer;
  }
  WebView* webview = find_webview(event);
  // Comes before the name is checked, so an unknown event for an unknown webview gets this error.
  if (!webview) return {{"error", "no such webview"}};
  if (name == "navigationStarting") {
    answer = navigation_starting(*webview, event);
  } else if (name == "commit") {
    answer = commit(*webview);
  } else if (name == "newWindowRequested") {
    answer = new_window_requested(*webview, event);
  } else if (name == "webMessage") {
    answer = web_message(*webview, event);
  } else if (name == "webResourceRequested") {
    answer = web_resource_requested(*webview, event);
  } else if (name == "frameCreated") {
    answer = frame_created(*webview, event);
  } else if (name == "setCookie") {
    answer = set_cookie(*webview, event);
  } else {
    return {{"error", "unknown event: " + name}};
  }
  json line = event;
  line["answer"] = answer;
  record(line);
  return answer;
}

}  // namespace veskor::webview2::standin
