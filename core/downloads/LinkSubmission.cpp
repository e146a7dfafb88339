// SPDX-License-Identifier: MIT
#include "core/downloads/LinkSubmission.h"

#include "base/Translator.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

namespace {

AddResult add(RpcClient& rpc, const DownloadLink& link, const nlohmann::json& options) {
    switch (link.kind()) {
        case LinkKind::TorrentFile:
            return rpc.addTorrent(link.text(), options);
        case LinkKind::MetalinkFile:
            return rpc.addMetalink(link.text(), options);
        default:
            return rpc.addUri(link.text(), options);
    }
}

}  // namespace

Submission submitLink(RpcClient& rpc, const DownloadLink& link, const DownloadOptions& options,
                      AddMode mode) {
    nlohmann::json engine = engineOptions(options);
    if (mode.paused || (mode.chooseFiles && link.kind() == LinkKind::TorrentFile)) {
        engine["pause"] = "true";
    }
    if (mode.chooseFiles && link.kind() == LinkKind::Magnet) {
        engine["pause-metadata"] = "true";
    }
    const AddResult result = add(rpc, link, engine);
    switch (result.status) {
        case AddStatus::Added:
            return {Submission::Outcome::Added, {}, result.gid};
        case AddStatus::Unreachable:
            return {Submission::Outcome::Unreachable, {}, {}};
        case AddStatus::Unreadable:
            return {Submission::Outcome::Refused,
                    translate(link.kind() == LinkKind::MetalinkFile ? "metalink_unreadable"
                                                                    : "torrent_unreadable"),
                    {}};
        case AddStatus::Refused:
            break;
    }
    return {Submission::Outcome::Refused, result.reason, {}};
}

}  // namespace vexel
