// SPDX-License-Identifier: MIT
// vexel-open: run by the desktop with .torrent or .metalink files and links
// (magnet, http, ftp, sftp). It hands each to the running vexel, starting vexel
// first when none runs, and ends. Run by a browser (or with
// --native-messaging) it is the browser extension's native-messaging host
// instead, answering on standard output.
//
// Exit codes: 0 every argument was handed over (or --help); 1 some were not
// (the user was told which and why); 2 nothing was given, or an unknown
// option. As the browser host: 0 at the end of the browser's stream, 1 when it
// had to stop, 2 for a caller other than our extension.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "base/Translator.h"
#include "core/handover/HandOverRecord.h"
#include "forwarder/Delivery.h"
#include "forwarder/HandOverTarget.h"
#include "forwarder/NativeMessagingHost.h"
#include "forwarder/RedirectResolver.h"
#include "platform/BrowserExtension.h"
#include "platform/RuntimeDir.h"

namespace {

using vexel::HandOverTarget;

constexpr int kExitHandedOver = 0;
constexpr int kExitNotHandedOver = 1;
// No file given, or an option it does not know.
constexpr int kExitUsage = 2;
constexpr const char* kMessageModule = "vexel-open-message.so";
// The links the browser host passed on lately, so that a repeat is added once.
constexpr const char* kRecentLinksName = "browser-links.recent";

// What the command line asks for: help, or what to hand over (the arguments
// that are not options; everything after "--" is one).
struct Arguments {
    bool help = false;
    bool nativeMessaging = false;
    // What the browser passed: the caller's origin, or a manifest and an add-on id.
    std::vector<std::string> callerArguments;
    std::string unknownOption;
    std::vector<std::string> targets;
};

// A browser runs the host manifest's path with no option of ours: Chromium
// passes the caller's origin, Firefox the manifest's path and the add-on id.
bool startedByBrowser(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    const std::string second = argc > 2 ? argv[2] : "";
    return first.rfind("chrome-extension://", 0) == 0 || second == vexel::kFirefoxExtensionId;
}

Arguments readArguments(int argc, char** argv) {
    Arguments arguments;
    if (startedByBrowser(argc, argv) ||
        (argc > 1 && std::string(argv[1]) == "--native-messaging")) {
        arguments.nativeMessaging = true;
        for (int i = 1; i < argc; ++i) {
            arguments.callerArguments.emplace_back(argv[i]);
        }
        return arguments;
    }
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            arguments.help = true;
            return arguments;
        }
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            arguments.unknownOption = argument;
            return arguments;
        }
        if (!argument.empty()) {
            arguments.targets.push_back(argument);
        }
    }
    return arguments;
}

constexpr const char* kUsage =
    "Usage: vexel-open [--] FILE-OR-LINK...\n"
    "Hands .torrent and .metalink files (paths, or file:// URIs) and magnet,\n"
    "http(s), ftp and sftp links to the running vexel, each on its own,\n"
    "starting vexel first when none runs. The desktop runs it for opened\n"
    ".torrent files and magnet links.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "  --native-messaging ORIGIN\n"
    "               answer the browser extension's messages on standard input\n"
    "               and output; browsers start it so through its host manifest\n"
    "\n"
    "Exit status: 0 every argument was handed over; 1 some were not (each is\n"
    "named with the reason; the others still went); 2 nothing was given, or an\n"
    "unknown option.\n";

std::string ownExecutable() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

bool desktopAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

std::filesystem::path ownFolder() {
    return std::filesystem::path(ownExecutable()).parent_path();
}

// The message-box module: beside the executable (a build tree), else in the
// installed library folder, found from the executable's own folder so that a
// moved prefix still works.
void* loadMessageModule() {
    const std::filesystem::path exeDir = ownFolder();
    const std::string beside = (exeDir / kMessageModule).string();
    void* module = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const std::string installed =
            (exeDir / VEXEL_OPEN_MODULE_DIR_FROM_BIN / kMessageModule).string();
        module = ::dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return module;
}

// As a message box, when there is a desktop to show it.
void showMessageBox(const std::string& text, const std::string& caption) {
    if (!desktopAvailable()) {
        return;
    }
    void* module = loadMessageModule();
    if (module == nullptr) {
        std::fprintf(stderr, "vexel-open: no message box: %s\n", ::dlerror());
        return;
    }
    using ShowMessage = void (*)(const char*, const char*);
    const auto show = reinterpret_cast<ShowMessage>(::dlsym(module, "vexelOpenShowMessage"));
    if (show != nullptr) {
        show(text.c_str(), caption.c_str());
    }
}

// On standard error, and as a message box.
void tell(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "vexel-open: %s: %s\n", caption.c_str(), text.c_str());
    showMessageBox(text, caption);
}

std::string currentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string("/") : folder.string();
}

// The browser's link as a Download record, with only what the browser sent.
HandOverTarget downloadTarget(const vexel::LinkRequest& request) {
    nlohmann::json object = {{"url", request.url}};
    const std::pair<const char*, const std::string*> members[] = {
        {"referer", &request.referer},
        {"cookie", &request.cookie},
        {"userAgent", &request.userAgent},
        {"fileName", &request.fileName},
    };
    for (const auto& [key, value] : members) {
        if (!value->empty()) {
            object[key] = *value;
        }
    }
    return {HandOverTarget::Kind::Download, object.dump()};
}

int runNativeMessagingHost(const Arguments& arguments) {
    if (!vexel::NativeMessagingHost::callerAllowed(arguments.callerArguments)) {
        std::fputs("vexel-open: the caller is not the Vexel browser extension\n", stderr);
        return kExitUsage;
    }
    const std::string folder = vexel::runtimeDir();
    // Starts vexel for the first link when none runs, as for the desktop's files.
    vexel::Delivery delivery(folder, ownExecutable());
    const auto handLinkOver = [&delivery](const vexel::LinkRequest& request) {
        // Refused when the link cannot be followed: the browser then keeps
        // its own download rather than lose the cookies' scope.
        const vexel::RedirectResolver::Result scoped = vexel::RedirectResolver::resolve(request);
        if (!scoped.error.empty()) {
            return vexel::NativeMessagingHost::HandOverResult{false, scoped.error};
        }
        const std::string failure = delivery.handOver(downloadTarget(scoped.request));
        return vexel::NativeMessagingHost::HandOverResult{failure.empty(), failure};
    };
    vexel::NativeMessagingHost host(
        handLinkOver, folder.empty() ? std::string() : folder + "/" + kRecentLinksName);
    return host.run(STDIN_FILENO, STDOUT_FILENO) == 0 ? kExitHandedOver : kExitNotHandedOver;
}

}  // namespace

int main(int argc, char** argv) {
    // The texts the user reads are in the main program's language, chosen as
    // it chooses it, from the language files it reads.
    vexel::Translator::global().loadLanguage(ownFolder().string() + "/");
    const Arguments arguments = readArguments(argc, argv);
    if (arguments.nativeMessaging) {
        return runNativeMessagingHost(arguments);
    }
    if (arguments.help) {
        std::fputs(kUsage, stdout);
        return kExitHandedOver;
    }
    if (!arguments.unknownOption.empty()) {
        std::fprintf(stderr, "vexel-open: unknown option '%s'\n%s", arguments.unknownOption.c_str(),
                     kUsage);
        return kExitUsage;
    }
    if (arguments.targets.empty()) {
        tell(vexel::translate("open_no_file"), vexel::translate("open_reminder"));
        return kExitUsage;
    }
    const std::string workingFolder = currentFolder();
    vexel::Delivery delivery(vexel::runtimeDir(), ownExecutable());
    // Each failure is named at once on standard error; the desktop gets one
    // message box for all of them.
    const std::string caption = vexel::translate("prompt");
    std::string failures;
    for (const std::string& argument : arguments.targets) {
        const HandOverTarget target = HandOverTarget::of(argument, workingFolder);
        const std::string failure =
            target.kind == HandOverTarget::Kind::Invalid ? target.text : delivery.handOver(target);
        if (!failure.empty()) {
            const std::string line = failure + ": \"" + argument + "\"";
            std::fprintf(stderr, "vexel-open: %s: %s\n", caption.c_str(), line.c_str());
            failures += (failures.empty() ? "" : "\n") + line;
        }
    }
    if (failures.empty()) {
        return kExitHandedOver;
    }
    showMessageBox(failures, caption);
    return kExitNotHandedOver;
}
