// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <QWidget>

#include "core/downloads/CategoryList.h"
#include "core/downloads/DownloadCounts.h"
#include "core/downloads/DownloadsModelRows.h"

class QListWidget;

namespace vexel {

// The downloads window's left side: the status filters and the categories,
// each with how many downloads it holds. Choosing one tells the window,
// which shows what both choices let through. User-interface thread only.
class DownloadsSidePanel : public QWidget {
    Q_OBJECT

public:
    explicit DownloadsSidePanel(QWidget* parent = nullptr);

    // The categories listed after "All categories"; the choice goes back to
    // all when its category is gone.
    void setCategories(const CategoryList& list);
    // Rewrites the counts; a text that did not change is left alone.
    void setCounts(const DownloadCounts& counts);
    // Shows a choice made elsewhere (the filter box), without telling.
    void showStatus(DownloadFilter filter);
    void showCategory(const std::string& id);

    QSize sizeHint() const override;

    QListWidget* statusList() const { return m_status; }
    QListWidget* categoryList() const { return m_categories; }

signals:
    void statusChosen(DownloadFilter filter);
    // Empty for all categories.
    void categoryChosen(const std::string& id);

private:
    void addStatus(const char* key, DownloadFilter filter);
    void showCounts();

    QListWidget* m_status = nullptr;
    QListWidget* m_categories = nullptr;
    DownloadCounts m_counts;
};

}  // namespace vexel
