// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>

namespace vexel {

// The two text sets the program ships.
enum class Language { English, Chinese };

// The language choice and the text table of one run. Filled at start-up
// (again once the user's own choice is read) before any thread that reads it
// runs, read-only afterwards, so lookups need no lock.
class Translator {
public:
    static Translator& global();

    // The user's locale name: the first entry of LANGUAGE that names Chinese
    // or English, else LC_ALL, else LC_MESSAGES, else LANG; nothing when none
    // is set.
    static std::optional<std::string> userLocaleName();

    // "zh.dat" or "en.dat" for the given locale; sets the language and logs
    // the choice.
    std::string chooseLanguageFile(const std::optional<std::string>& localeName);
    // Chooses the language and reads its file from `exeDir` + "language/", or
    // from the installed data folder when the executable has none beside it.
    // False when the file cannot be opened.
    bool loadLanguage(const std::string& exeDir,
                      const std::optional<std::string>& localeName = userLocaleName());
    // Reads one language file into the table.
    bool loadFile(const std::string& path);

    std::string translate(const std::string& key) const;
    // The text of `key` for `count` things: a file may give a text for one
    // thing as `key` + "_one" (English does; Chinese has no plural); other
    // counts, and a file without it, take `key`.
    std::string translatePlural(const std::string& key, long long count) const;
    Language language() const { return m_language; }

private:
    std::map<std::string, std::string> m_translations;
    Language m_language = Language::English;
};

// The global Translator's text for `key`, or "No Translation:" + key.
std::string translate(const std::string& key);
// The global Translator's text of `key` for `count` things.
std::string translatePlural(const std::string& key, long long count);
// The global Translator's language.
Language currentLanguage();

}  // namespace vexel
