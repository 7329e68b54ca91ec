/*
 * Parses the URL with GLib and joins host and path, dropping scheme, port, query and fragment.
 */
#include "import/url_title.h"
#include "app/c_handle.h"

#include <glib.h>

#include <memory>

namespace {


}  // namespace

std::string BKTitleFromUrl(const std::string& url) {
  BKCHandle<GUri, g_uri_unref> uri(g_uri_parse(
      url.c_str(), GUriFlags(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED), nullptr));
  if (!uri || !g_uri_get_host(uri.get()) || !*g_uri_get_host(uri.get())) return url;
  std::string path = g_uri_get_path(uri.get());
  BKCHandle<char, g_free> decoded(g_uri_unescape_string(path.c_str(), nullptr));
  // A lone %83 decodes to invalid UTF-8, so that path keeps its escapes.
  if (decoded && g_utf8_validate(decoded.get(), -1, nullptr)) path = decoded.get();
  while (!path.empty() && path.back() == '/') path.pop_back();
  return g_uri_get_host(uri.get()) + path;
}
