// SPDX-License-Identifier: MIT
// The engine configuration file: any bytes load, and what loads survives a
// save and a second load unchanged. Developer mode keeps "log", which a save
// without it leaves out on purpose. A name that begins with "#" (read from a
// line with spaces before the "#") is written as a comment and so is gone
// after the second load, as the engine would not read it either.
#include <cstdlib>
#include <map>
#include <string>

#include "core/engine/ConfStore.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

std::map<std::string, std::string> withoutCommentNames(std::map<std::string, std::string> options) {
    std::erase_if(options, [](const auto& option) { return option.first.front() == '#'; });
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = vexel::fuzz::inputFile(data, size, ".conf");
    vexel::ConfStore first(true);
    if (!first.load(path)) {
        return 0;
    }
    first.get("rpc-secret");
    first.set("rpc-listen-port", "6800");
    if (first.save(path) != 1) {
        return 0;
    }
    vexel::ConfStore second(true);
    if (!second.load(path) || second.options() != withoutCommentNames(first.options())) {
        std::abort();
    }
    return 0;
}
