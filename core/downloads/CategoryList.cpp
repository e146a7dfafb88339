// SPDX-License-Identifier: MIT
#include "core/downloads/CategoryList.h"
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "base/AsciiCase.h"
#include "base/NameValueLines.h"

namespace vexel {

namespace {

using nlohmann::json;

// The user's lists as the matching wants them: lower case, trimmed, no
// repeats, in the order given; `strip` takes a leading form off each.
std::vector<std::string> normalized(const std::vector<std::string>& items,
                                    std::string_view (*strip)(std::string_view)) {
    std::vector<std::string> kept;
    for (const std::string& item : items) {
        // The view that strip returns points into a temporary string, so it must be copied within
        // this same statement.
        const std::string text(strip(lowerAscii(trimSpaces(item))));
        // Emptiness and repeats are tested on the stripped form: "*.MP4", ".mp4" and "." give just
        // "mp4" as extensions. An empty extension would otherwise match every name that ends in a
        // dot.
        if (!text.empty() && std::find(kept.begin(), kept.end(), text) == kept.end()) {
            kept.push_back(text);
        }
    }
    return kept;
}

// Only the leading form goes, inner dots stay: "*.tar.gz" becomes "tar.gz", the form byExtension
// compares after adding one for the dot.
std::string_view extensionCore(std::string_view text) {
    if (text.starts_with("*")) {
        text.remove_prefix(1);
    }
    while (text.starts_with(".")) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view siteCore(std::string_view text) {
    if (const auto scheme = text.find("://"); scheme != std::string_view::npos) {
        text.remove_prefix(scheme + 3);
    }
    return text.substr(0, text.find('/'));
}

// For MIME types, which have no leading form to take off but still need the trimming, lower case
// and removal of repeats.
std::string_view asIs(std::string_view text) {
    return text;
}

// Sites and folder stay empty, so a shipped category matches no host and follows the sorting rule
// for its folder until the user sets them.
Category builtIn(const char* id, const char* name, std::vector<std::string> extensions,
                 std::vector<std::string> mimeTypes) {
    Category category;
    category.id = id;
    category.name = name;
    category.extensions = std::move(extensions);
    category.mimeTypes = std::move(mimeTypes);
    category.builtIn = true;
    return category;
}

const std::vector<Category>& shipped() {
    // Built once, on first use. "Other" must stay the last entry, since insertUser puts new
    // categories right before the end. The ids are also written out as literals in decideCategory
    // ("torrents") and in the desktop folder table, and saved texts are matched by them, so
    // changing one here breaks those links.
    static const std::vector<Category> list{
        builtIn("video", "Video",
                {"mp4", "mkv", "webm", "avi", "mov", "wmv", "flv", "m4v", "mpg", "mpeg", "3gp",
                 "ogv", "ts", "m2ts", "vob"},
                {"video/*"}),
        builtIn("music", "Music",
                {"mp3", "flac", "ogg", "oga", "opus", "wav", "m4a", "aac", "wma", "ape", "aiff",
                 "mid", "midi", "mka"},
                {"audio/*"}),
        builtIn("pictures", "Pictures",
                {"jpg", "jpeg", "png", "gif", "webp", "bmp", "svg", "tif", "tiff", "heic", "heif",
                 "avif", "ico", "psd", "raw", "cr2", "nef"},
                {"image/*"}),
        builtIn("documents", "Documents",
                {"pdf", "epub", "mobi", "djvu", "doc", "docx", "odt", "rtf", "txt", "md", "xls",
                 "xlsx", "ods", "csv", "ppt", "pptx", "odp"},
                {"application/pdf", "application/epub+zip", "application/msword", "application/rtf",
                 "application/vnd.ms-excel", "application/vnd.ms-powerpoint",
                 "application/vnd.oasis.opendocument.*",
                 "application/vnd.openxmlformats-officedocument.*", "text/plain", "text/csv",
                 "text/markdown"}),
        builtIn(
            "archives", "Archives",
            {"zip", "rar", "7z", "tar", "gz", "tgz", "bz2", "tbz2", "xz", "txz", "zst", "lz",
             "lzma", "cab", "tar.gz", "tar.bz2", "tar.xz", "tar.zst"},
            {"application/zip", "application/x-7z-compressed", "application/vnd.rar",
             "application/x-rar-compressed", "application/x-tar", "application/gzip",
             "application/x-gzip", "application/x-bzip2", "application/x-xz", "application/zstd"}),
        builtIn("programs", "Programs",
                {"deb", "rpm", "appimage", "flatpak", "flatpakref", "snap", "apk", "exe", "msi",
                 "dmg", "pkg", "run", "iso", "img"},
                {"application/vnd.debian.binary-package", "application/x-rpm",
                 "application/vnd.android.package-archive", "application/x-msdownload",
                 "application/x-msi", "application/x-iso9660-image",
                 "application/x-apple-diskimage", "application/vnd.flatpak"}),
        builtIn("torrents", "Torrents", {"torrent"}, {"application/x-bittorrent"}),
        builtIn(CategoryList::kOther, "Other", {}, {}),
    };
    return list;
}

// Decides on its own whether a category read from a text is a shipped one; the text's own members
// have no say in it.
bool isShippedId(std::string_view id) {
    return std::any_of(shipped().begin(), shipped().end(),
                       [id](const Category& category) { return category.id == id; });
}

// An id no other category has had: random, so that one removed and another
// added never share an id the history still holds.
std::string newUserId() {
    std::random_device source;
    // The default range is the whole of unsigned long long. Padded to 16 hex digits after "user-"
    // the id has 21 characters, which fits the buffer, and the prefix keeps it apart from the
    // shipped ids.
    std::uniform_int_distribution<unsigned long long> digits;
    char text[32];
    std::snprintf(text, sizeof text, "user-%016llx", digits(source));
    return text;
}

// builtIn is left out on purpose of the format: fromJson works it out again from the id.
json toJson(const Category& category) {
    return {{"id", category.id},
            {"name", category.name},
            {"extensions", category.extensions},
            {"mimeTypes", category.mimeTypes},
            {"sites", category.sites},
            {"folder", category.folder}};
}

// Throws json's type errors on a member of the wrong type: fromText takes any
// of them as a malformed text.
Category fromJson(const json& object) {
    Category category;
    // id and name are required, and at() throws when one is absent; the other members fall back to
    // empty. Both kinds of error derive from json::exception, which fromText catches.
    category.id = object.at("id").get<std::string>();
    category.name = object.at("name").get<std::string>();
    category.extensions = object.value("extensions", std::vector<std::string>());
    category.mimeTypes = object.value("mimeTypes", std::vector<std::string>());
    category.sites = object.value("sites", std::vector<std::string>());
    category.folder = object.value("folder", std::string());
    category.builtIn = isShippedId(category.id);
    return category;
}

// The sorted folder is named after the category: a name must be one.
std::optional<std::string> folderName(const std::string& name) {
    std::string trimmed = trimSpaces(name);
    // CategoryFolders joins the name to the download folder, where ".." would lead to its parent,
    // "." to the folder itself and a slash to a nested one.
    if (trimmed.empty() || trimmed == "." || trimmed == ".." ||
        trimmed.find('/') != std::string::npos) {
        return std::nullopt;
    }
    return trimmed;
}

}  // namespace

// Hands out a copy, so that editing a list leaves the shared shipped one as it is.
CategoryList CategoryList::builtIns() {
    CategoryList list;
    list.m_categories = shipped();
    return list;
}

CategoryList CategoryList::fromText(std::string_view text) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so fails the next test. contains() must come before the indexing, because a const json
    // may not be indexed with an absent key.
    const json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("categories") || !parsed["categories"].is_array()) {
        return builtIns();
    }
    // Everything is read before the list is touched, which keeps the conversion errors inside this
    // one try block.
    std::vector<Category> read;
    try {
        for (const json& object : parsed["categories"]) {
            read.push_back(fromJson(object));
        }
    } catch (const json::exception&) {
        return builtIns();
    }
    // Built from the shipped list, so a text can neither drop a shipped
    // category nor break a rule the editing calls keep.
    CategoryList list = builtIns();
    for (const Category& category : read) {
        // find sees the user categories inserted so far, so a user id that comes twice is caught
        // at its second entry.
        if (category.id.empty() || (!category.builtIn && list.find(category.id) != nullptr)) {
            return builtIns();
        }
        // The reference points into the list's vector. It holds until the end of this round
        // because only insertUser adds an element, and the setters below change members in place.
        Category& kept =
            category.builtIn ? *list.findMutable(category.id) : list.insertUser(category.id);
        // Names are checked against each other once all are in: a text
        // may swap two.
        const std::optional<std::string> name = folderName(category.name);
        // Returning the shipped list drops the half-filled one, so one bad entry rejects the whole
        // text rather than just itself.
        if (!name || !list.setFolder(kept.id, category.folder)) {
            return builtIns();
        }
        kept.name = *name;
        list.setExtensions(kept.id, category.extensions);
        list.setSites(kept.id, category.sites);
        kept.mimeTypes = normalized(category.mimeTypes, asIs);
    }
    // Shipped categories that the text lacks take part too: a user's category called "music" is
    // refused if the text does not rename the shipped "Music".
    for (const Category& category : list.m_categories) {
        if (!list.acceptedName(category.name, category.id)) {
            return builtIns();
        }
    }
    return list;
}

std::string CategoryList::toText() const {
    json categories = json::array();
    for (const Category& category : m_categories) {
        categories.push_back(toJson(category));
    }
    // The inner pair of a string and a value makes this an object with one member, and dump()
    // without an indent writes it on one line.
    return json{{"categories", categories}}.dump();
}

// The pointer leads into the vector, so a later add or remove can leave it dangling.
const Category* CategoryList::find(std::string_view id) const {
    const auto found = std::find_if(m_categories.begin(), m_categories.end(),
                                    [id](const Category& category) { return category.id == id; });
    return found != m_categories.end() ? &*found : nullptr;
}

Category* CategoryList::findMutable(std::string_view id) {
    // Dropping const is allowed here because this method itself is not const, so the list it runs
    // on may be changed.
    return const_cast<Category*>(std::as_const(*this).find(id));
}

const Category& CategoryList::resolve(std::string_view id) const {
    const Category* category = find(id);
    // Relies on "Other" being in the list: builtIns puts it there and remove refuses it, as it is
    // built in.
    return category != nullptr ? *category : *find(kOther);
}

std::optional<std::string> CategoryList::acceptedName(const std::string& name,
                                                      std::string_view id) const {
    const std::optional<std::string> accepted = folderName(name);
    if (!accepted) {
        return std::nullopt;
    }
    const std::string lower = lowerAscii(*accepted);
    for (const Category& other : m_categories) {
        // The category's own entry is passed over, so "Music" can be renamed to "music", while no
        // other category can take either form.
        if (other.id != id && lowerAscii(other.name) == lower) {
            return std::nullopt;
        }
    }
    return accepted;
}

bool CategoryList::rename(std::string_view id, const std::string& name) {
    Category* category = findMutable(id);
    const std::optional<std::string> accepted = acceptedName(name, id);
    // Both checks come before the assignment, so a refused call leaves the old name in place. The
    // trimmed name is stored, not the one passed in.
    if (category == nullptr || !accepted) {
        return false;
    }
    category->name = *accepted;
    return true;
}

bool CategoryList::setExtensions(std::string_view id, const std::vector<std::string>& extensions) {
    Category* category = findMutable(id);
    if (category == nullptr) {
        return false;
    }
    category->extensions = normalized(extensions, extensionCore);
    return true;
}

bool CategoryList::setSites(std::string_view id, const std::vector<std::string>& sites) {
    Category* category = findMutable(id);
    if (category == nullptr) {
        return false;
    }
    category->sites = normalized(sites, siteCore);
    return true;
}

bool CategoryList::setFolder(std::string_view id, const std::string& folder) {
    Category* category = findMutable(id);
    // Only the first character is checked; whether the folder exists is not looked at. Empty
    // passes and brings back the default folder.
    if (category == nullptr || (!folder.empty() && folder[0] != '/')) {
        return false;
    }
    category->folder = folder;
    return true;
}

std::optional<std::string> CategoryList::add(const std::string& name,
                                             const std::vector<std::string>& extensions,
                                             const std::vector<std::string>& sites) {
    // No category has an empty id, so passing one compares the name with every category in the
    // list.
    const std::optional<std::string> accepted = acceptedName(name, {});
    if (!accepted) {
        return std::nullopt;
    }
    std::string id;
    // A random id could repeat one in the list, however unlikely, so it is drawn again until it is
    // free.
    do {
        id = newUserId();
    } while (find(id) != nullptr);
    // Nothing is inserted after this until the return, so the reference stays good while the
    // fields are filled. The name was accepted beforehand, so no nameless category is left behind
    // by a refusal.
    Category& category = insertUser(id);
    category.name = *accepted;
    category.extensions = normalized(extensions, extensionCore);
    category.sites = normalized(sites, siteCore);
    return id;
}

// Needs a list that already holds "Other", since it inserts before the last element. builtIn stays
// false, which is what lets remove take the category out again. The reference is good until the
// next insertion or removal.
Category& CategoryList::insertUser(const std::string& id) {
    Category category;
    category.id = id;
    // "Other" stays last.
    return *m_categories.insert(m_categories.end() - 1, category);
}

bool CategoryList::remove(std::string_view id) {
    const auto found = std::find_if(m_categories.begin(), m_categories.end(),
                                    [id](const Category& category) { return category.id == id; });
    // "Other" is built in too, so this test also keeps the fallback and the last position that
    // insertUser counts on. Downloads that still hold a removed id get "Other" from resolve.
    if (found == m_categories.end() || found->builtIn) {
        return false;
    }
    m_categories.erase(found);
    return true;
}

}  // namespace vexel
