// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/downloads/Category.h"

namespace vexel {

// The categories the user sorts downloads into: the shipped ones first, the
// user's own after them, "Other" (the fallback) last. Every change that would
// break a rule (an empty or repeated name, a name that cannot be a folder's, a
// relative folder, removing a shipped category) is refused and changes
// nothing.
class CategoryList {
public:
    static constexpr const char* kOther = "other";

    // Video, Music, Pictures, Documents, Archives, Programs, Torrents, Other.
    static CategoryList builtIns();
    // The list of the "categories" preference; an empty or malformed text
    // (not JSON, a member of the wrong type, a repeated id) is the shipped
    // list. Shipped categories the text lacks are put back.
    static CategoryList fromText(std::string_view text);
    // One line of JSON that fromText reads back as this list.
    std::string toText() const;

    const std::vector<Category>& categories() const { return m_categories; }
    const Category* find(std::string_view id) const;
    // The category of `id`; "Other" for an id no category has (one the user
    // removed).
    const Category& resolve(std::string_view id) const;

    bool rename(std::string_view id, const std::string& name);
    // Extensions are taken with or without "*." or "."; case and repeats do
    // not matter.
    bool setExtensions(std::string_view id, const std::vector<std::string>& extensions);
    bool setSites(std::string_view id, const std::vector<std::string>& sites);
    // Absolute, or empty for the default.
    bool setFolder(std::string_view id, const std::string& folder);
    // Adds a category of the user's before "Other"; gives its new id, or
    // nothing when the name is refused.
    std::optional<std::string> add(const std::string& name,
                                   const std::vector<std::string>& extensions,
                                   const std::vector<std::string>& sites = {});
    // Only the user's own categories go.
    bool remove(std::string_view id);

    bool operator==(const CategoryList&) const = default;

private:
    Category* findMutable(std::string_view id);
    // A user's category of that id and no name yet, before "Other".
    Category& insertUser(const std::string& id);
    // A name the list can take for the category `id`: trimmed, not empty, no
    // slash, not "." or "..", no other category's (whatever the case).
    std::optional<std::string> acceptedName(const std::string& name, std::string_view id) const;

    std::vector<Category> m_categories;
};

}  // namespace vexel
