// SPDX-License-Identifier: MIT
#include "core/engine/EnginePortCheck.h"
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/engine/EngineProcess.h"
#include "platform/linux/ListeningProcess.h"

namespace vexel {

namespace {

// Decides whether the process listening on the RPC port is an engine belonging to this program.
// checkEnginePort looks up the listener and narrows it by user, program name and configuration
// path, the last through namesConfPath. A listener that fails one of these tests is reported as
// Foreign. isOurEngine asks a narrower question, by pid alone, about a child already started.
constexpr std::string_view kConfPathOption = "--conf-path";
constexpr std::string_view kDeletedSuffix = " (deleted)";

// aria2 takes the last of repeated options.
std::optional<std::string> confPathArgument(const std::vector<std::string>& arguments) {
    std::optional<std::string> found;
    // Index 0 is the program itself. For "--conf-path=/a --conf-path /b" the result is /b; a
    // trailing --conf-path without a value is ignored.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == kConfPathOption && i + 1 < arguments.size()) {
            found = arguments[++i];
        } else if (argument.size() > kConfPathOption.size() &&
                   argument.compare(0, kConfPathOption.size(), kConfPathOption) == 0 &&
                   argument[kConfPathOption.size()] == '=') {
            found = argument.substr(kConfPathOption.size() + 1);
        }
    }
    return found;
}

std::filesystem::path comparablePath(const std::filesystem::path& path) {
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    // canonical fails for a path that does not exist; then only the text is tidied, so /a/../b
    // becomes /b without following links.
    return error ? path.lexically_normal() : canonical;
}

std::string fileName(std::string path) {
    // An engine whose program file was replaced by an upgrade while it ran.
    if (path.size() > kDeletedSuffix.size() &&
        path.compare(path.size() - kDeletedSuffix.size(), kDeletedSuffix.size(), kDeletedSuffix) ==
            0) {
        path.resize(path.size() - kDeletedSuffix.size());
    }
    return std::filesystem::path(path).filename().string();
}

bool isEngineProgram(pid_t pid, const std::vector<std::string>& arguments) {
    // Either the command line or the executable may carry the name, so a match on one is enough.
    return (!arguments.empty() && fileName(arguments.front()) == EngineProcess::kEngineName) ||
           fileName(processExecutable(pid)) == EngineProcess::kEngineName;
}

}  // namespace

bool namesConfPath(const std::vector<std::string>& arguments, const std::string& workingDir,
                   const std::string& confPath) {
    const auto named = confPathArgument(arguments);
    if (!named || named->empty() || confPath.empty()) {
        return false;
    }
    std::filesystem::path path(*named);
    if (path.is_relative()) {
        // A relative path means nothing without the other process's working directory; resolving
        // it against this program's own could match the wrong file.
        if (workingDir.empty()) {
            return false;
        }
        path = std::filesystem::path(workingDir) / path;
    }
    return comparablePath(path) == comparablePath(confPath);
}

EnginePortCheck checkEnginePort(std::uint16_t port, const std::string& confPath, uid_t uid) {
    const PortHolder holder = listeningProcess(port);
    if (holder.kind == PortHolder::Kind::Free) {
        return {};
    }
    if (holder.kind == PortHolder::Kind::Process && processRealUid(holder.pid) == uid) {
        const auto arguments = processArguments(holder.pid);
        if (isEngineProgram(holder.pid, arguments) &&
            namesConfPath(arguments, processWorkingDirectory(holder.pid), confPath)) {
            return {EnginePortCheck::Holder::OurStray, holder.pid};
        }
    }
    // No pid is handed out here, so the caller gets no process to stop by mistake.
    return {EnginePortCheck::Holder::Foreign, 0};
}

bool isOurEngine(std::uint16_t port, pid_t child) {
    const PortHolder holder = listeningProcess(port);
    // A child of 0 or below names no single process, so it never matches.
    return child > 0 && holder.kind == PortHolder::Kind::Process && holder.pid == child;
}

}  // namespace vexel
