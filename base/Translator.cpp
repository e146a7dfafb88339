// SPDX-License-Identifier: MIT
#include "base/Translator.h"
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "base/Logger.h"
#include "base/NameValueLines.h"

namespace vexel {

namespace {

// Picks a language file from the locale and fills the text table that lookups read. loadLanguage
// runs the steps in order: chooseLanguageFile names the file, the folder beside the executable is
// tried before the installed one, and loadFile adds the pairs to m_translations. The free
// functions read the instance behind global(), so a lookup made before loading gets the "No
// Translation:" text.
std::string removeSpaces(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c != ' ') {
            result += c;
        }
    }
    return result;
}

// Keys renamed to say what they mean on this system; a language file that still
// uses the earlier name (a user's own translation, say) keeps its text.
constexpr std::pair<std::string_view, std::string_view> kRenamedKeys[] = {
    {"open_registry_failed", "desktop_settings_open_failed"},
    {"cannot_find_exectable_program", "program_file_not_found"},
};

std::string currentKeyName(std::string key) {
    for (const auto& [earlier, current] : kRenamedKeys) {
        if (key == earlier) {
            return std::string(current);
        }
    }
    return key;
}

// Only looked at, never opened here: a FIFO in the file's place must not
// block the start.
bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

Translator& Translator::global() {
    static Translator instance;
    return instance;
}

std::optional<std::string> Translator::userLocaleName() {
    // The desktop's list of languages in order of preference; the first of
    // them that the program ships wins.
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::string_view entry = rest.substr(0, rest.find(':'));
            if (entry.substr(0, 2) == "zh" || entry.substr(0, 2) == "en") {
                return std::string(entry);
            }
            rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return std::string(value);
        }
    }
    return std::nullopt;
}

std::string Translator::chooseLanguageFile(const std::optional<std::string>& localeName) {
    if (!localeName) {
        m_language = Language::English;
        logLine("language info: not chinese user");
        return "en.dat";
    }
    if (localeName->find("zh") != std::string::npos) {
        m_language = Language::Chinese;
        logLine("language info: chinsee user");
        return "zh.dat";
    }
    m_language = Language::English;
    return "en.dat";
}

bool Translator::loadLanguage(const std::string& exeDir,
                              const std::optional<std::string>& localeName) {
    const std::string fileName = chooseLanguageFile(localeName);
    // A language chosen again (the user's own choice over the desktop's)
    // replaces the first one's texts.
    m_translations.clear();
    std::string path = exeDir + "language/" + fileName;
    if (!fileExists(path)) {
        path = installedDataRoot(exeDir) + "/vexel/language/" + fileName;
    }
    return loadFile(path);
}

bool Translator::loadFile(const std::string& path) {
    return readNameValueLines(path, [this](const std::string& rawKey, std::string value) {
        std::string key = currentKeyName(removeSpaces(rawKey));
        if (!key.empty() && !value.empty()) {
            m_translations.emplace(std::move(key), std::move(value));
        }
    });
}

std::string Translator::translate(const std::string& key) const {
    const auto found = m_translations.find(key);
    return found == m_translations.end() ? "No Translation:" + key : found->second;
}

std::string Translator::translatePlural(const std::string& key, long long count) const {
    if (count == 1) {
        if (const auto one = m_translations.find(key + "_one"); one != m_translations.end()) {
            return one->second;
        }
    }
    return translate(key);
}

std::string translate(const std::string& key) {
    return Translator::global().translate(key);
}

std::string translatePlural(const std::string& key, long long count) {
    return Translator::global().translatePlural(key, count);
}

Language currentLanguage() {
    return Translator::global().language();
}

}  // namespace vexel
