#include "survey/page_text.h"

#include <glib.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "app/c_handle.h"
#include "survey/page_charset.h"
#include "survey/page_noise.h"

namespace {

using DocHandle = BKCHandle<xmlDoc, xmlFreeDoc>;

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                              HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT |
                              XML_PARSE_HUGE;
// XML_PARSE_HUGE: unclosed inline tags of old pages nest deeper than the
// parser's default limit of 256, which would drop the rest of the page.
// Deeper nesting than any real page has; beyond it a hostile page's text is left out.
constexpr int kMaxDepth = 1024;

bool Is(const xmlNode* node, const char* name) {
  return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

enum TagFlag : unsigned {
  kNeverText = 1,  // content a reader never sees as text
  kBlock = 2,      // begins and ends a line of the text
  kCell = 4,       // a table cell: set apart by a space
  kContent = 8,    // main, article, section: what is inside is the page's own
  kPageEdge = 16,  // header and footer: the page's furniture outside the content
  kAside = 32,     // nav and aside: furniture wherever they are
  kPre = 64,       // keeps its line breaks
};

unsigned TagFlags(const xmlNode* node) {
  static const std::unordered_map<std::string_view, unsigned> flags = [] {
    std::unordered_map<std::string_view, unsigned> map;
    for (const char* tag :
         {"script", "style", "template", "noscript", "head", "title", "svg", "iframe", "object",
          "embed", "canvas", "select", "datalist", "textarea"}) {
      map[tag] |= kNeverText;
    }
    for (const char* tag :
         {"p",          "div",  "br",     "li",       "ul",     "ol",         "dl",
          "dt",         "dd",   "h1",     "h2",       "h3",     "h4",         "h5",
          "h6",         "tr",   "table",  "caption",  "pre",    "blockquote", "section",
          "article",    "main", "header", "footer",   "nav",    "aside",      "figure",
          "figcaption", "hr",   "form",   "fieldset", "legend", "address",    "details",
          "summary",    "body", "center", "hgroup",   "dialog", "option"}) {
      map[tag] |= kBlock;
    }
    map["td"] |= kCell;
    map["th"] |= kCell;
    for (const char* tag : {"main", "article", "section"}) map[tag] |= kContent;
    map["header"] |= kPageEdge;
    map["footer"] |= kPageEdge;
    map["nav"] |= kAside;
    map["aside"] |= kAside;
    map["pre"] |= kPre;
    return map;
  }();
  const auto found = flags.find(reinterpret_cast<const char*>(node->name));
  return found == flags.end() ? 0 : found->second;
}

bool NeverText(const xmlNode* node) { return TagFlags(node) & kNeverText; }

std::string_view Attribute(const xmlNode* node, const char* name) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
    if (a->children && a->children->content) {
      return reinterpret_cast<const char*>(a->children->content);
    }
    return "";
  }
  return {};
}

bool HasAttribute(const xmlNode* node, const char* name) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    if (std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0) return true;
  }
  return false;
}

std::string Compact(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += g_ascii_tolower(c);
  }
  return out;
}

bool Hidden(const xmlNode* node) {
  if (HasAttribute(node, "hidden")) return true;
  const std::string style = Compact(Attribute(node, "style"));
  return style.find("display:none") != std::string::npos ||
         style.find("visibility:hidden") != std::string::npos;
}

bool RoleIs(const xmlNode* node, std::initializer_list<const char*> roles) {
  const std::string role = Compact(Attribute(node, "role"));
  return std::any_of(roles.begin(), roles.end(), [&](const char* r) { return role == r; });
}

// Collapses white space into single spaces and lines into the text.
class TextLines {
 public:
  // utf8 is the content of a text node; in <pre> its line breaks stay.
  void Add(const char* utf8, bool pre) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
      const size_t space = SpaceAt(s);
      if (space) {
        if (pre && *s == '\n') {
          Break();
        } else {
          m_bSpace = true;
        }
        s += space;
        continue;
      }
      if (s[0] == 0xE2 && s[1] == 0x80 && s[2] == 0x8B) {  // zero-width space
        s += 3;
        continue;
      }
      if (m_bSpace && !m_strLine.empty()) m_strLine += ' ';
      m_bSpace = false;
      if (*s >= 0x80 || std::isalnum(*s)) ++m_nWeight;
      m_strLine += static_cast<char>(*s++);
    }
  }
  void Space() { m_bSpace = true; }
  void Break() {
    if (!m_strLine.empty()) {
      m_strText += m_strLine;
      m_strText += '\n';
      m_strLine.clear();
    }
    m_bSpace = false;
  }
  std::string Take() {
    Break();
    return std::move(m_strText);
  }
  int Weight() const { return m_nWeight; }

 private:
  // The length of the white-space character at s, or 0.
  static size_t SpaceAt(const unsigned char* s) {
    if (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') return 1;
    if (s[0] == 0xC2 && s[1] == 0xA0) return 2;                  // no-break space
    if (s[0] == 0xE3 && s[1] == 0x80 && s[2] == 0x80) return 3;  // ideographic space
    if (s[0] == 0xE2 && s[1] == 0x80 && ((s[2] >= 0x80 && s[2] <= 0x8A) || s[2] == 0xAF)) {
      return 3;
    }
    return 0;
  }

  std::string m_strText;
  std::string m_strLine;
  bool m_bSpace = false;
  int m_nWeight = 0;
};

// How much text a subtree holds, in bytes, for the rule that a block holding
// most of the page is its content whatever its class says.
size_t TextSize(const xmlNode* node, int depth) {
  if (depth > kMaxDepth) return 0;
  size_t size = 0;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content) size += std::strlen(reinterpret_cast<const char*>(child->content));
    } else if (child->type == XML_ELEMENT_NODE && !NeverText(child)) {
      size += TextSize(child, depth + 1);
    }
  }
  return size;
}

class TextWalk {
 public:
  TextWalk(const BKPageTextRules& rules, const xmlNode* root)
      : m_rules(rules), m_nRootSize(TextSize(root, 0)) {}

  void Children(const xmlNode* node, bool inContent, bool pre, int depth) {
    if (depth > kMaxDepth) return;
    for (const xmlNode* child = node->children; child; child = child->next) {
      if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
        if (child->content) m_lines.Add(reinterpret_cast<const char*>(child->content), pre);
      } else if (child->type == XML_ELEMENT_NODE) {
        Element(child, inContent, pre, depth + 1);
      }
    }
  }

  TextLines& Lines() { return m_lines; }

 private:
  void Element(const xmlNode* node, bool inContent, bool pre, int depth) {
    const unsigned flags = TagFlags(node);
    if ((flags & kNeverText) || Hidden(node)) return;
    if (Skipped(node, flags, inContent) && TextSize(node, depth) * 2 <= m_nRootSize) return;
    const bool content = inContent || (flags & kContent) || RoleIs(node, {"main", "article"});
    const bool block = flags & kBlock;
    const bool cell = flags & kCell;
    if (block) m_lines.Break();
    if (cell) m_lines.Space();
    Children(node, content, pre || (flags & kPre), depth);
    if (block) m_lines.Break();
    if (cell) m_lines.Space();
  }

  // The page's furniture and boxes of their own, by the rules in force.
  bool Skipped(const xmlNode* node, unsigned flags, bool inContent) const {
    BKNoiseKind kind = BKNoiseKindOf(Attribute(node, "class"));
    if (kind != BKNoiseKind::changing)
      kind = std::max(kind, BKNoiseKindOfId(Attribute(node, "id")));
    if (m_rules.m_bSkipChanging && kind == BKNoiseKind::changing) return true;
    if (!m_rules.m_bSkipChrome) return false;
    if (flags & kAside) return true;
    if (RoleIs(node, {"navigation", "banner", "contentinfo", "complementary", "search"})) {
      return true;
    }
    // A header or footer inside an article or section is that part's own.
    if (inContent) return false;
    return (flags & kPageEdge) || kind == BKNoiseKind::chrome;
  }

  const BKPageTextRules& m_rules;
  const size_t m_nRootSize;
  TextLines m_lines;
};

// What one pass over the document finds: the title, and where the main content is.
struct Landmarks {
  const xmlNode* m_pTitle = nullptr;
  const xmlNode* m_pBody = nullptr;
  const xmlNode* m_pMain = nullptr;
  const xmlNode* m_pArticle = nullptr;
  int m_nArticles = 0;  // not counting articles inside another
};

void FindLandmarks(const xmlNode* node, Landmarks& found, bool inArticle, int depth) {
  if (depth > kMaxDepth) return;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (Is(child, "title")) {
      if (!found.m_pTitle) found.m_pTitle = child;
      continue;
    }
    if (Is(child, "svg") || Is(child, "script") || Is(child, "style") || Is(child, "template")) {
      continue;
    }
    if (Is(child, "body") && !found.m_pBody) found.m_pBody = child;
    if (!found.m_pMain && (Is(child, "main") || RoleIs(child, {"main"})) && !Hidden(child)) {
      found.m_pMain = child;
    }
    const bool article = Is(child, "article");
    if (article && !inArticle) {
      if (!found.m_pArticle) found.m_pArticle = child;
      ++found.m_nArticles;
    }
    FindLandmarks(child, found, inArticle || article, depth + 1);
  }
}

std::string TitleLine(const xmlNode* title) {
  TextLines line;
  if (title) {
    for (const xmlNode* child = title->children; child; child = child->next) {
      if (child->content) line.Add(reinterpret_cast<const char*>(child->content), false);
    }
  }
  std::string text = line.Take();
  return text.empty() ? "\n" : text;
}

struct BodyText {
  std::string m_strText;
  int m_nWeight = 0;
};

BodyText ContentText(const xmlNode* root, bool inContent, const BKPageTextRules& rules) {
  TextWalk walk(rules, root);
  walk.Children(root, inContent, false, 0);
  BodyText body;
  body.m_nWeight = walk.Lines().Weight();
  body.m_strText = walk.Lines().Take();
  return body;
}

void InitParser() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

DocHandle Parse(std::string_view utf8, const char* encoding) {
  InitParser();
  return DocHandle(
      htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, encoding, kParseOptions));
}

void FindMetaCharset(const xmlNode* node, std::string& charset, int depth) {
  for (const xmlNode* child = node->children; child && charset.empty(); child = child->next) {
    if (child->type != XML_ELEMENT_NODE || depth > kMaxDepth) continue;
    if (Is(child, "meta")) {
      charset = std::string(Attribute(child, "charset"));
      if (charset.empty() && Compact(Attribute(child, "http-equiv")) == "content-type") {
        charset = BKCharsetParameter(Attribute(child, "content"));
      }
    } else {
      FindMetaCharset(child, charset, depth + 1);
    }
  }
}

// The charset a page's <meta> declares, read by the parser itself from the
// page's head taken as Latin-1 (which any ASCII-compatible charset agrees with there).
std::string MetaCharset(std::string_view body) {
  DocHandle doc = Parse(body.substr(0, 16 * 1024), "ISO-8859-1");
  std::string charset;
  if (doc) FindMetaCharset(reinterpret_cast<const xmlNode*>(doc.get()), charset, 0);
  return charset;
}

bool IsHtml(std::string_view body, std::string_view contentType) {
  const std::string type = BKMediaType(contentType);
  if (!type.empty()) return type == "text/html" || type == "application/xhtml+xml";
  // No type given: the page's start tells.
  std::string start(body.substr(0, 1024));
  std::transform(start.begin(), start.end(), start.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  for (const char* mark : {"<!doctype html", "<html", "<head", "<body"}) {
    if (start.find(mark) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

BKPageText BKReadPageText(std::string_view body, std::string_view contentType,
                          const BKPageTextRules& rules) {
  BKPageText page;
  if (!IsHtml(body, contentType)) return page;
  const std::string utf8 = BKDecodePageBody(body, contentType, MetaCharset);
  DocHandle doc = Parse(utf8, "UTF-8");
  if (!doc) return page;

  Landmarks marks;
  FindLandmarks(reinterpret_cast<const xmlNode*>(doc.get()), marks, false, 0);
  const xmlNode* whole = marks.m_pBody ? marks.m_pBody : xmlDocGetRootElement(doc.get());
  if (!whole) return page;

  const xmlNode* main = nullptr;
  if (rules.m_bMainContent)
    main = marks.m_pMain ? marks.m_pMain : marks.m_nArticles == 1 ? marks.m_pArticle : nullptr;
  BodyText content;
  if (main) content = ContentText(main, true, rules);
  // A main element that holds almost nothing (filled by a script, or a
  // misused landmark) does not hide the rest of the page.
  if (!main || content.m_nWeight < BK_PAGE_TEXT_MIN_WEIGHT)
    content = ContentText(whole, false, rules);

  page.m_strText = BKMaskTimes(TitleLine(marks.m_pTitle) + content.m_strText, rules.m_times);
  if (content.m_nWeight < BK_PAGE_TEXT_MIN_WEIGHT) {
    page.m_status = BKPageTextStatus::littleText;
    return page;
  }
  page.m_status = BKPageTextStatus::text;
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256,
                                           reinterpret_cast<const guchar*>(page.m_strText.data()),
                                           page.m_strText.size());
  page.m_strFingerprint = std::string(BK_PAGE_TEXT_VERSION) + ":" + hex;
  g_free(hex);
  return page;
}
