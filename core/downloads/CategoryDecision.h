// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "core/downloads/CategoryList.h"

namespace vexel {

// What is known of a download when its category is decided.
struct CategorySubject {
    // The file name the user typed, or the engine's once it knows it.
    std::string fileName{};
    // The link: http(s), ftp, sftp, a magnet link or a local file.
    std::string link{};
    // The name the browser chose (it has seen the server's answer).
    std::string browserFileName{};
    // The type the browser or the server gave, when known.
    std::string mimeType{};
};

struct CategoryDecision {
    std::string id;
    // Known for good. Else it rests on the link's path, which the server may
    // overrule (Content-Disposition, a redirect): the category is decided
    // again once the engine knows the name.
    bool settled = false;
};

// The category of a download, in this order:
//  1. a site pattern matching the link's host: the user named that site,
//     which says more than any file name;
//  2. a magnet link is a torrent (its name is not known yet);
//  3. an extension of the typed name (what the file will be called, so
//     alone), else of the link's last path segment, else of the browser's
//     name (the first name a category knows; the longest extension wins, so
//     ".tar.gz" beats ".gz", and the user's categories beat the shipped ones
//     on a tie);
//  4. the MIME type (a whole type beats "video/*");
//  5. "Other".
CategoryDecision decideCategory(const CategoryList& list, const CategorySubject& subject);
// The id alone.
std::string categoryOf(const CategoryList& list, const CategorySubject& subject);

// The link's last path segment, percent-decoded, without query or fragment;
// a local path's file name. Empty when the path ends in "/", and for a magnet
// link.
std::string linkFileName(std::string_view link);
// The link's host in lower case, without user, port or brackets; empty for a
// local file or a magnet link.
std::string linkHost(std::string_view link);

}  // namespace vexel
