// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <QWidget>

#include "core/downloads/CategoryList.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vexel {

// The settings page of the download categories: sorting into their folders
// on or off, the list, and the name, extensions, sites and folder of the one
// selected. Every edit goes through CategoryList; one it refuses says why
// beside its field, which shows the old value again. A shipped category
// shows its name in the user's language for as long as it has the shipped
// name, and cannot be removed.
class CategoryEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kSort = "sortByCategoryBox";
    static constexpr const char* kList = "categoryList";
    static constexpr const char* kAdd = "addCategoryButton";
    static constexpr const char* kRemove = "removeCategoryButton";
    static constexpr const char* kName = "categoryNameEdit";
    static constexpr const char* kNameError = "categoryNameError";
    static constexpr const char* kExtensions = "categoryExtensionsEdit";
    static constexpr const char* kSites = "categorySitesEdit";
    static constexpr const char* kFolder = "categoryFolderEdit";
    static constexpr const char* kChooseFolder = "categoryChooseFolderButton";
    static constexpr const char* kFolderError = "categoryFolderError";

    explicit CategoryEditor(QWidget* parent = nullptr);

    // The "categories" preference's text and "sortbycategory".
    void setValues(const std::string& text, bool sortByCategory);
    // The download folder and the home folder, for the folder each category
    // goes to while it has none of its own (shown greyed in its field).
    void setFolderPlaces(std::string downloadDir, std::string home);

    // The list with the fields being edited taken in; the text it was shown
    // while it is the same list.
    std::string text();
    bool sortByCategory() const;

private:
    // The shown category's name in the user's language while it is the
    // shipped one.
    QString displayName(const Category& category) const;
    const Category* shown() const;
    void fillList(const std::string& selectId);
    void showSelected();
    void showPlaceholder();
    void takeFields();
    void takeName();
    void takeExtensions();
    void takeSites();
    void takeFolder();
    void chooseFolder();
    void addCategory();
    void removeCategory();
    void showError(QLabel* error, const char* key);

    CategoryList m_list = CategoryList::builtIns();
    std::string m_shownText;
    std::string m_shownId;
    std::string m_downloadDir;
    std::string m_home;

    QCheckBox* m_sort = nullptr;
    QListWidget* m_categories = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QLineEdit* m_extensions = nullptr;
    QLineEdit* m_sites = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLabel* m_folderError = nullptr;
};

}  // namespace vexel
