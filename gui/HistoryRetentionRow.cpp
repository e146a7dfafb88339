// SPDX-License-Identifier: MIT
#include "gui/HistoryRetentionRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "base/Translator.h"

namespace vexel {

namespace {

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// What the count starts at when the user picks a limit.
constexpr int kFirstDays = 90;
constexpr int kFirstEntries = 1000;
constexpr int kLargestCount = 1000000;

}  // namespace

HistoryRetentionRow::HistoryRetentionRow(QWidget* parent)
    : QWidget(parent), m_kind(new QComboBox(this)), m_count(new QSpinBox(this)) {
    auto* label = new QLabel(translated("config_history_keep"), this);
    label->setBuddy(m_kind);
    m_kind->setObjectName(kKind);
    // The three entries are added in the order of enum Kind, because the box's index is compared
    // with Forever, Days and Entries directly.
    m_kind->addItem(translated("config_history_forever"));
    m_kind->addItem(translated("config_history_days"));
    m_kind->addItem(translated("config_history_entries"));
    m_count->setObjectName(kCount);
    // The range has to be set before any count: a spin box stops at 99 by default and would cut
    // 1000 down to that.
    m_count->setRange(1, kLargestCount);
    m_count->setAccessibleName(translated("config_history_keep"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_kind);
    layout->addWidget(m_count);
    layout->addStretch();
    // activated comes only from the user's choice, not from setCurrentIndex(), so setRetention()
    // can show a stored count without kindChosen() replacing it.
    connect(m_kind, &QComboBox::activated, this, &HistoryRetentionRow::kindChosen);
    setRetention({});
}

// Days win when both limits are set: {30, 500} shows 30 days, and retention() then gives {30, 0}.
// A count above kLargestCount is held at that limit by the spin box.
void HistoryRetentionRow::setRetention(HistoryRetention retention) {
    if (retention.days > 0) {
        m_kind->setCurrentIndex(Days);
        m_count->setValue(retention.days);
    } else if (retention.entries > 0) {
        m_kind->setCurrentIndex(Entries);
        m_count->setValue(retention.entries);
    } else {
        m_kind->setCurrentIndex(Forever);
    }
    // Needed here as well as in kindChosen(), which does not run when the index is set by code.
    m_count->setEnabled(m_kind->currentIndex() != Forever);
}

HistoryRetention HistoryRetentionRow::retention() const {
    switch (m_kind->currentIndex()) {
        case Days:
            return {m_count->value(), 0};
        case Entries:
            return {0, m_count->value()};
        default:
            return {};
    }
}

void HistoryRetentionRow::kindChosen(int kind) {
    m_count->setEnabled(kind != Forever);
    if (kind != Forever) {
        // Picking a limit puts in its starting count, 90 days or 1000 entries. activated is also
        // sent when the same entry is picked again, so that resets the count too.
        m_count->setValue(kind == Days ? kFirstDays : kFirstEntries);
    }
}

}  // namespace vexel
