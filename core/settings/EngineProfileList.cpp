// SPDX-License-Identifier: MIT
#include "core/settings/EngineProfileList.h"
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "base/Logger.h"
#include "core/engine/SecretGenerator.h"

namespace vexel {

namespace {

// Keeps the engines in memory and turns them into JSON text and back. A list starts with this
// computer's profile; remote ones join it through add or, from a file's text, addFromJson, and
// both let validate decide. The current id has to name a listed profile, so setCurrentId refuses
// others and remove falls back to this computer. The engines file itself is neither read nor
// written here.
constexpr const char* kTrustNames[] = {"system", "file", "pin"};

EngineProfile localProfile() {
    EngineProfile local;
    local.id = EngineProfile::kLocalId;
    // The list shows it in the user's language; the file never keeps it. Its
    // port and secret are those of the engine this program starts.
    local.name = "This computer";
    local.host = "127.0.0.1";
    return local;
}

// The prefix keeps a new id from equalling kLocalId. Uniqueness among the listed engines is left
// to add, which draws again on a clash.
std::string newId() {
    constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
    return "engine-" + SecretGenerator::generate(kAlphabet, 12);
}

// The port only as an integer from 0 to 65535, so that a larger number cannot
// wrap into a port nobody wrote; 0 is left to validate().
std::optional<int> portFromJson(const nlohmann::json& entry) {
    const auto port = entry.find("port");
    if (port == entry.end()) {
        // A missing port is acceptable, while one of the wrong kind or range rejects the whole
        // entry.
        return EngineProfile::kDefaultPort;
    }
    constexpr std::uint64_t kLargest = 65535;
    // Negative numbers, fractions and strings are not unsigned, so -1, 6800.0 and "6800" all give
    // nothing.
    if (port->is_number_unsigned() && port->get<std::uint64_t>() <= kLargest) {
        return static_cast<int>(port->get<std::uint64_t>());
    }
    return std::nullopt;
}

std::optional<EngineProfile> profileFromJson(const nlohmann::json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const std::optional<int> port = portFromJson(entry);
    if (!port) {
        return std::nullopt;
    }
    EngineProfile profile;
    // value() falls back to the default only for a missing member. One of the wrong type throws,
    // and the exception passes through addFromJson to fromJson, which then drops the whole list
    // rather than this entry.
    profile.id = entry.value("id", std::string());
    profile.name = entry.value("name", std::string());
    // The cut has to come before addFromJson validates: validate refuses a long name, and the
    // engine would be left out.
    if (const std::string bounded = boundedName(profile.name); bounded != profile.name) {
        logLine("Engines file: a name longer than " + std::to_string(EngineProfile::kNameLimit) +
                " characters was cut");
        profile.name = bounded;
    }
    profile.host = entry.value("host", std::string());
    profile.port = *port;
    profile.tls = entry.value("tls", false);
    const std::string trust = entry.value("trust", std::string(kTrustNames[0]));
    const auto* named = std::find(std::begin(kTrustNames), std::end(kTrustNames), trust);
    if (named == std::end(kTrustNames)) {
        return std::nullopt;
    }
    // The position in kTrustNames is the enumerator's value, so both must keep the same order:
    // "pin" at index 2 is PinnedFingerprint. toJson indexes the table the other way round.
    profile.trust = static_cast<EngineTrust>(named - std::begin(kTrustNames));
    profile.caFile = entry.value("caFile", std::string());
    profile.fingerprint = entry.value("fingerprint", std::string());
    return profile;
}

}  // namespace

EngineProfileList::EngineProfileList() : m_profiles{localProfile()} {}

EngineProfileList EngineProfileList::fromJson(const std::string& text) {
    EngineProfileList list;
    // The false turns parse exceptions off: broken text gives a discarded value, which is not an
    // object and so takes the fallback below.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("engines") || !document["engines"].is_array()) {
        logLine("Engines file is unreadable: only this computer is listed");
        return list;
    }
    try {
        for (const auto& entry : document["engines"]) {
            list.addFromJson(entry);
        }
        if (list.m_leftOut > 0) {
            logLine("Engines file: " + std::to_string(list.m_leftOut) + " engines past the first " +
                    std::to_string(kRemoteLimit) + " were left out");
        }
        // Comes after the entries, because only a listed id is accepted. A refused id leaves the
        // initial kLocalId in place.
        list.setCurrentId(document.value("current", std::string(EngineProfile::kLocalId)));
    } catch (const nlohmann::json::exception&) {
        // A member of the wrong type.
        logLine("Engines file is unreadable: only this computer is listed");
        // A fresh list, since `list` may already hold the entries read before the exception.
        return EngineProfileList();
    }
    return list;
}

void EngineProfileList::addFromJson(const nlohmann::json& entry) {
    // This computer's profile is first in the list, not in the file.
    if (m_profiles.size() > kRemoteLimit) {
        // With this computer counted, the list is full at 33 profiles. Further entries are counted
        // unread, so leftOut() includes ones that might not have validated.
        ++m_leftOut;
        return;
    }
    const std::optional<EngineProfile> profile = profileFromJson(entry);
    // A repeated id needs its own test, because validate takes a known id for an edit of that
    // profile. The first entry with an id wins, and "local" is already taken.
    const bool known = profile && find(profile->id) != nullptr;
    if (!profile || profile->id.empty() || known || validate(*profile)) {
        logLine("Engines file: an entry was left out");
        return;
    }
    m_profiles.push_back(*profile);
}

std::string EngineProfileList::toJson() const {
    nlohmann::json engines = nlohmann::json::array();
    for (const EngineProfile& profile : m_profiles) {
        if (profile.isLocal()) {
            continue;
        }
        engines.push_back({{"id", profile.id},
                           {"name", profile.name},
                           {"host", profile.host},
                           {"port", profile.port},
                           {"tls", profile.tls},
                           {"trust", kTrustNames[static_cast<int>(profile.trust)]},
                           {"caFile", profile.caFile},
                           {"fingerprint", profile.fingerprint}});
    }
    const nlohmann::json document{{"current", m_currentId}, {"engines", engines}};
    return document.dump(2) + "\n";
}

// The pointer leads into m_profiles: adding or removing a profile, or assigning the list, can
// invalidate it.
const EngineProfile* EngineProfileList::find(const std::string& id) const {
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(),
                                    [&](const EngineProfile& each) { return each.id == id; });
    return found == m_profiles.end() ? nullptr : &*found;
}

bool EngineProfileList::setCurrentId(const std::string& id) {
    if (find(id) == nullptr) {
        return false;
    }
    m_currentId = id;
    return true;
}

// The first failing check decides the answer. An id already in the list means an edit, which is
// exempt from the limit and may keep its own name.
std::optional<EngineProfileProblem> EngineProfileList::validate(
    const EngineProfile& profile) const {
    // A new one; this computer's profile is not counted.
    if (find(profile.id) == nullptr && m_profiles.size() > kRemoteLimit) {
        return EngineProfileProblem::TooManyEngines;
    }
    // An empty name and one of only spaces and tabs both give npos.
    if (profile.name.find_first_not_of(" \t") == std::string::npos) {
        return EngineProfileProblem::EmptyName;
    }
    if (boundedName(profile.name) != profile.name) {
        return EngineProfileProblem::LongName;
    }
    // Names are compared byte for byte, so "Server" and "server" may coexist. This computer's
    // stored name is compared too.
    const bool taken = std::any_of(m_profiles.begin(), m_profiles.end(), [&](const auto& each) {
        return each.id != profile.id && each.name == profile.name;
    });
    if (taken) {
        return EngineProfileProblem::DuplicateName;
    }
    if (profile.host.empty()) {
        return EngineProfileProblem::EmptyHost;
    }
    if (!isValidHost(profile.host)) {
        return EngineProfileProblem::BadHost;
    }
    if (profile.port < 1 || profile.port > 65535) {
        return EngineProfileProblem::BadPort;
    }
    // The file matters only while TLS uses it: a stale path under another trust setting does not
    // block saving.
    if (profile.tls && profile.trust == EngineTrust::CertificateFile &&
        (profile.caFile.empty() || ::access(profile.caFile.c_str(), R_OK) != 0)) {
        return EngineProfileProblem::UnreadableCaFile;
    }
    // Checked whatever the trust setting; empty is allowed because a pin may not have been
    // accepted yet.
    if (!profile.fingerprint.empty() && !normalisedFingerprint(profile.fingerprint)) {
        return EngineProfileProblem::BadFingerprint;
    }
    return std::nullopt;
}

std::optional<std::string> EngineProfileList::add(EngineProfile profile) {
    // Any id the caller set is replaced before validate runs, so the profile counts as new and the
    // limit applies to it.
    do {
        profile.id = newId();
    } while (find(profile.id) != nullptr);
    if (validate(profile)) {
        return std::nullopt;
    }
    // After validate, only an empty fingerprint can fail to normalise, so value_or leaves it
    // empty.
    profile.fingerprint = normalisedFingerprint(profile.fingerprint).value_or("");
    m_profiles.push_back(profile);
    return profile.id;
}

bool EngineProfileList::update(const EngineProfile& profile) {
    const auto found =
        std::find_if(m_profiles.begin(), m_profiles.end(),
                     [&](const EngineProfile& each) { return each.id == profile.id; });
    if (found == m_profiles.end() || found->isLocal() || validate(profile)) {
        return false;
    }
    *found = profile;
    // The plain copy carries the fingerprint as typed; this puts the normalised form in its place.
    found->fingerprint = normalisedFingerprint(profile.fingerprint).value_or("");
    return true;
}

bool EngineProfileList::remove(const std::string& id) {
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(),
                                    [&](const EngineProfile& each) { return each.id == id; });
    if (found == m_profiles.end() || found->isLocal()) {
        return false;
    }
    m_profiles.erase(found);
    if (m_currentId == id) {
        m_currentId = EngineProfile::kLocalId;
    }
    return true;
}

}  // namespace vexel
