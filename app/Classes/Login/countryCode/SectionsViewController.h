#pragma once
// The country picker: the countries of the "country" list in sections with an index, a live
// search, and the chosen name and dial code handed to `selectd`.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class SectionsViewController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::SearchBarDelegate {
public:
    std::weak_ptr<platform::TableView> table;
    std::weak_ptr<platform::SearchBar> search;
    nlohmann::json allNames = nlohmann::json::object();
    nlohmann::json names = nlohmann::json::object();
    std::vector<std::string> keys;
    std::function<void(const std::string& name, const std::string& code)> selectd;

    // Presents a new picker modally over `presenter`, inside the program's navigation controller;
    // the choice goes to `selectd`.
    static void presentOver(const std::shared_ptr<platform::ViewController>& presenter,
                            std::function<void(const std::string& name, const std::string& code)> selectd);
    // The picker over a screen whose `countryName` and `areaCode` take the choice; its table then
    // reloads.
    template <class Screen>
    static void chooseAreaFor(const std::shared_ptr<Screen>& screen) {
        std::weak_ptr<Screen> weak = screen;
        presentOver(screen, [weak](const std::string& name, const std::string& code) {
            auto s = weak.lock();
            if (!s) return;
            s->countryName = name;
            s->areaCode = code;
            s->tableView()->reloadData();
        });
    }
    // The list as loaded from the bundle's "country" property list; empty when it is missing or
    // unreadable.
    static nlohmann::json loadCountries();
    // An entry "Name+code" split into the name and the code without any "+".
    static std::pair<std::string, std::string> splitEntry(const std::string& entry);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }
    void clickLeftButton();
    void resetSearch();
    void handleSearchForTerm(const std::string& term);
    void setAreaArray(const nlohmann::json& areaArray) { areaArray_ = areaArray; }
    bool isSearching() const { return isSearching_; }

    long numberOfSectionsInTableView(const std::shared_ptr<platform::TableView>&) override;
    long tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                                                            const platform::IndexPath&) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<platform::TableView>&,
                                                                long section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(const std::shared_ptr<platform::TableView>&) override;
    long tableViewSectionForSectionIndexTitle(const std::shared_ptr<platform::TableView>&, const std::string& title,
                                              long index) override;
    std::optional<platform::IndexPath> tableViewWillSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                                                         const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                          const platform::IndexPath& indexPath) override;

    void searchBarTextDidBeginEditing(const std::shared_ptr<platform::SearchBar>& bar) override;
    void searchBarTextDidChange(const std::shared_ptr<platform::SearchBar>& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(const std::shared_ptr<platform::SearchBar>& bar) override;
    void searchBarCancelButtonClicked(const std::shared_ptr<platform::SearchBar>& bar) override;

private:
    std::shared_ptr<SectionsViewController> self();
    void reload();
    std::string entryAt(const platform::IndexPath& indexPath) const;

    bool isSearching_ = false;
    nlohmann::json areaArray_;
};
