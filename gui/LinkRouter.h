// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <QStringList>

#include "core/downloads/CategoryList.h"
#include "core/downloads/DownloadRequest.h"
#include "core/handover/HandOverReceiver.h"

class QWidget;

namespace vexel {

class EngineRegistry;
class UserPrompt;

// Where the links the user gives go: the add dialog, drops, hand-overs from
// vexel-open and copied links. The floating window stands for the current
// engine; the downloads window lists this computer's engine, so what is added
// there goes to it whichever engine is current.
//
// Thread note: user-interface thread only.
class LinkRouter {
public:
    enum class Target { Current, Local };

    // `iniPath` is read when the add dialog opens: it may be set after this
    // is made, and must outlive it.
    LinkRouter(const std::string& iniPath, EngineRegistry& registry, UserPrompt& prompt);

    // The add dialog with `lines` in it, over `parent`; what it confirms goes
    // to `target`. It names the current engine when that is another machine's.
    void ask(const QStringList& lines, Target target, QWidget* parent);
    // Dropped links and files, one a line, added with default options.
    void addDropped(const QStringList& lines, Target target);
    // A link or a path that vexel-open handed over, for the current engine.
    void takeHandOver(const HandOverReceiver::Record& record);

    // The categories the add dialog offers for this computer's engine.
    void setCategories(const CategoryList& list) { m_categories = list; }

    RequestSink sink(Target target);
    // Whether the current engine takes links now.
    bool currentOnline() const;

private:
    const std::string& m_iniPath;
    EngineRegistry& m_registry;
    UserPrompt& m_prompt;
    CategoryList m_categories = CategoryList::builtIns();
};

}  // namespace vexel
