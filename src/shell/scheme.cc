// Serves pelto://localhost/ from the asset table.
#include <libsoup/soup.h>

#include <memory>
#include <vector>

#include "shell/app_state.h"
#include "shell/origin.h"
#include "shell/serve.h"

namespace pelto::shell {
namespace {

constexpr std::string_view kNotFoundBody = "not found";
constexpr std::string_view kNotFoundType = "text/plain; charset=utf-8";

// Runs when the last reference to the GBytes goes, which can be after `finish` has returned, so
// the vector lives until no reader of the stream is left.
void free_body(gpointer data) {
  delete static_cast<std::vector<std::uint8_t>*>(data);
}

// Answers with `body`, the page's policy headers and `status`.
void finish(WebKitURISchemeRequest* request, guint status, const char* reason,
            const std::string& content_type, std::vector<std::uint8_t> body) {
  // The body moves to the heap because WebKit may still read the stream after this function
  // returns, when a local vector would be gone.
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  // Wraps the vector's bytes without copying them, so `owned` must not be resized or deleted until
  // `free_body` gets it.
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), free_body, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(kContentSecurityPolicy).c_str());
  // The browser then goes by the declared type: a script sent as application/octet-stream would
  // not run.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Drops the references made here; WebKit holds its own for as long as it needs them.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// `data` is the table given at registration. A missing URI or a foreign origin skips the lookup
// and gets the same 404 as an unknown path; a null path counts as empty and so leads to
// index.html.
void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const AssetTable*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ServedAsset> asset;
  if (uri != nullptr && is_own_origin(uri))
    asset = serve_request(assets, path != nullptr ? path : "");
  if (!asset) {
    // The braces take the iterator pair as a range, giving a body of 9 bytes.
    finish(request, 404, "Not Found", std::string(kNotFoundType),
           {kNotFoundBody.begin(), kNotFoundBody.end()});
    return;
  }
  finish(request, 200, "OK", asset->content_type, std::move(asset->body));
}

}  // namespace

// WebKit keeps just the address of `assets`, with no destroy callback, so the table must outlive
// every request of this context. The const_cast fits the gpointer parameter; `on_request` turns it
// back to const.
void register_asset_scheme(WebKitWebContext* context, const AssetTable& assets) {
  webkit_web_context_register_uri_scheme(context, std::string(kScheme).c_str(), on_request,
                                         const_cast<AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              std::string(kScheme).c_str());
}

}  // namespace pelto::shell
