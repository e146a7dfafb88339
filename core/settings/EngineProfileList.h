// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/EngineProfile.h"

namespace vexel {

// The engines the user keeps and which one is in use. "This computer" is
// always there, first, and cannot be changed or removed.
class EngineProfileList {
public:
    // Engines of other machines kept at most. Each has threads of its own,
    // and the menu lists them all.
    static constexpr std::size_t kRemoteLimit = 32;

    EngineProfileList();

    // The list from the text of an engines file; just "This computer" when
    // the text is no such file. Unknown members are ignored, entries that do
    // not validate are left out, as are those past kRemoteLimit, and an
    // unknown current id means this computer. A name is cut to
    // EngineProfile::kNameLimit characters.
    static EngineProfileList fromJson(const std::string& text);
    std::string toJson() const;

    const std::vector<EngineProfile>& profiles() const { return m_profiles; }
    const EngineProfile* find(const std::string& id) const;
    // How many engines the text listed past kRemoteLimit.
    std::size_t leftOut() const { return m_leftOut; }

    const std::string& currentId() const { return m_currentId; }
    // False, and no change, for an id not in the list.
    bool setCurrentId(const std::string& id);

    // Whether `profile` may be added, or saved over the one with its id.
    std::optional<EngineProfileProblem> validate(const EngineProfile& profile) const;
    // Adds under a new id, returned; nothing when the profile does not validate.
    std::optional<std::string> add(EngineProfile profile);
    // Replaces the profile with the same id; false for this computer, an
    // unknown id or a profile that does not validate.
    bool update(const EngineProfile& profile);
    // False for this computer and unknown ids. Removing the current engine
    // makes this computer current.
    bool remove(const std::string& id);

    friend bool operator==(const EngineProfileList&, const EngineProfileList&) = default;

private:
    // One entry of an engines file, when it validates and the list has room.
    void addFromJson(const nlohmann::json& entry);

    std::vector<EngineProfile> m_profiles;
    std::string m_currentId = EngineProfile::kLocalId;
    std::size_t m_leftOut = 0;
};

}  // namespace vexel
