// SPDX-License-Identifier: MIT
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/ProgramLookup.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

namespace fs = std::filesystem;

// Sets up small folder trees holding usable and unusable files of this name, then compares what
// findProgram returns with the expected path. The large table passes the executable's path and the
// search list in directly, so its results do not depend on the environment. A second test leaves
// the list out and changes PATH instead. Cases that must find nothing expect an empty string.
constexpr const char* kName = "prog";

// Creates missing parent folders, and sets the mode with chmod after writing so that the umask
// cannot change it.
void installProgram(const std::string& path, mode_t mode) {
    fs::create_directories(fs::path(path).parent_path());
    test::writeFile(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), mode);
}

// The current folder for one test, given back afterwards.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    // Initialised before the constructor body changes folder, so it holds the old one.
    fs::path m_previous = fs::current_path();
};

TEST(ProgramLookup, BesideTheExecutableThenAbsolutePathEntriesOnly) {
    test::Sandbox sandbox;
    const auto at = [&](const std::string& relative) { return sandbox.path(relative); };
    // The current folder holds the program in every way a relative entry
    // could reach it: "", "." and "rel".
    installProgram(at("prog"), 0755);
    installProgram(at("rel/prog"), 0755);
    installProgram(at("bin/prog"), 0755);
    installProgram(at("other/prog"), 0755);
    installProgram(at("noexec/prog"), 0644);
    // Folders normally carry execute bits, so a lookup that tested only those would take this one
    // for a program.
    fs::create_directories(at("dir/prog"));
    installProgram(at("app/prog"), 0755);
    installProgram(at("app-noexec/prog"), 0644);
    fs::create_directories(at("app-dir/prog"));
    // Declared after sandbox and therefore destroyed before it, so the process has left the folder
    // when the sandbox goes away.
    const CurrentFolder here(sandbox.root());

    // An empty ownExecutable means there is no folder to look beside, and an empty found means no
    // program.
    struct Case {
        const char* what;
        std::string ownExecutable;
        std::string pathList;
        std::string found;
    };
    const std::string bin = at("bin");
    const Case cases[] = {
        {"no PATH", "", "", ""},
        {"empty entry", "", ":", ""},
        {"empty entries around a miss", "", "::" + at("none") + ":", ""},
        {"dot", "", ".", ""},
        {"relative entry", "", "rel", ""},
        {"relative entries before an absolute one", "", ":.:rel:" + bin, at("bin/prog")},
        {"first absolute entry wins", "", bin + ":" + at("other"), at("bin/prog")},
        {"trailing slash", "", bin + "/", at("bin/prog")},
        {"file without execute bit", "", at("noexec") + ":" + bin, at("bin/prog")},
        {"directory named like the program", "", at("dir") + ":" + bin, at("bin/prog")},
        {"only unusable entries", "", at("noexec") + ":" + at("dir") + "::.", ""},
        {"next to the executable wins", at("app/vexel"), bin, at("app/prog")},
        {"next to the executable, no PATH", at("app/vexel"), "", at("app/prog")},
        {"executable under another name", at("app/vexel-copy"), bin, at("app/prog")},
        {"not executable next to it", at("app-noexec/vexel"), bin, at("bin/prog")},
        {"directory next to it", at("app-dir/vexel"), bin, at("bin/prog")},
        {"nothing next to it", at("none/vexel"), bin, at("bin/prog")},
        // "vexel" without a folder is not taken as the current folder either.
        {"executable without a folder", "vexel", "", ""},
    };
    for (const Case& c : cases) {
        // The description is printed on failure, since every case fails on this same line.
        EXPECT_EQ(findProgram(kName, c.ownExecutable, c.pathList), c.found) << c.what;
    }
}

TEST(ProgramLookup, ReadsThisProcessPath) {
    test::Sandbox sandbox;
    installProgram(sandbox.path("bin/prog"), 0755);
    // Copied into a string because the setenv below can invalidate the pointer that getenv
    // returns.
    const std::string saved = ::getenv("PATH");
    ::setenv("PATH", (":.:" + sandbox.path("bin")).c_str(), 1);
    // The result is kept and PATH restored before the check, so a failed expectation cannot leave
    // the changed PATH to later tests.
    const std::string found = findProgram(kName, "");
    ::setenv("PATH", saved.c_str(), 1);
    // The empty entry and "." in front give nothing, and the search goes on to the absolute
    // folder.
    EXPECT_EQ(found, sandbox.path("bin/prog"));
}

}  // namespace
}  // namespace vexel
