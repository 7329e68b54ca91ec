#pragma once
// Which blocks of a page are not its content, by the words of their class
// and id: a word is a run of letters split at any other character and where
// lower case turns to upper ("adSlot" is "ad" and "slot"), so "ad" never
// matches "head", "download" or "shadow", and "header" not "subheader".

#include <string_view>

enum class BKNoiseKind {
  none,
  // Page furniture: header, footer, nav, menu, sidebar, breadcrumb. Counts
  // only outside the content (an "entry-header" inside an article holds its title).
  chrome,
  // Boxes that change on their own: ad, sponsor, promo, related, share,
  // comment, cookie, newsletter and the like. Count everywhere.
  changing,
};

// The strongest kind that any word of a class list names.
BKNoiseKind BKNoiseKindOf(std::string_view classes);
// The same for an id. An id of three words or more is most often made from
// a heading ("buffer-related-functions"), so only its first word counts
// there; a template's own ids are short ("related-posts", "comments").
BKNoiseKind BKNoiseKindOfId(std::string_view id);
