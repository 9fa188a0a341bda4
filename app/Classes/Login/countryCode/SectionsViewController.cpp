/*
 * Loads the sectioned country list once into allNames, then keeps a working copy in names and the
 * visible, sorted section titles in keys; every table callback reads only names and keys. A search
 * always restarts from a fresh copy of allNames and filters it by case-folded substring, dropping
 * sections that end up empty, so one term never narrows an earlier result. Selecting a row clears
 * the search bar but leaves names filtered, splits the entry into name and code, hands both to
 * selectd and dismisses the picker.
 */
#include "app/Classes/Login/countryCode/SectionsViewController.h"

#include <algorithm>

#include <unicode/unistr.h>

#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/NSDictionary+DeepMutableCopy.h"
#include "app/Classes/Other/UIBarButtonItem+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/ui/TableViewCell.h"

namespace {

const char* const kCellIdentifier = "SectionsTableIdentifier";

// Non-text entries read as empty, so they show a blank row and never match a non-empty search.
std::string entryText(const nlohmann::json& entry) { return entry.is_string() ? entry.get<std::string>() : ""; }

// Case folding on both sides makes the search case-insensitive, so "chi" finds "China".
icu::UnicodeString folded(const std::string& text) { return icu::UnicodeString::fromUTF8(text).foldCase(); }

}  // namespace

nlohmann::json SectionsViewController::loadCountries() {
    auto bundle = platform::Bundle::main();
    // A missing bundle or resource yields an empty list without any log; only an unreadable or
    // non-dictionary file is logged.
    auto path = bundle ? bundle->pathForResource("country", "plist") : std::nullopt;
    if (!path) return nlohmann::json::object();
    std::string error;
    auto list = platform::PropertyList::readFile(*path, &error);
    if (!list || !list->is_object()) {
        platform::Log::warning("country list unreadable: " + (list ? std::string("not a dictionary") : error));
        return nlohmann::json::object();
    }
    // Sections hold lists of texts; anything else in the file is left out.
    nlohmann::json sections = nlohmann::json::object();
    for (auto& [key, value] : list->items()) {
        if (!value.is_array()) continue;
        nlohmann::json entries = nlohmann::json::array();
        for (auto& e : value) {
            if (e.is_string()) entries.push_back(e);
        }
        sections[key] = std::move(entries);
    }
    return sections;
}

void SectionsViewController::presentOver(const std::shared_ptr<platform::ViewController>& presenter,
                                         std::function<void(const std::string&, const std::string&)> selectd) {
    auto picker = std::make_shared<SectionsViewController>();
    picker->selectd = std::move(selectd);
    // The picker is wrapped in the program's navigation controller, so the navigation item set in
    // viewDidLoad has a bar to appear in.
    presenter->presentViewController(std::make_shared<LHNavigationController>(picker), true);
}

// Splits at the first '+' and strips any later ones from the code: "France+33" gives ("France",
// "33") and "A+1+2" gives ("A", "12"). Text with no '+' stays whole as the name, with an empty
// code.
std::pair<std::string, std::string> SectionsViewController::splitEntry(const std::string& entry) {
    auto plus = entry.find('+');
    if (plus == std::string::npos) return {entry, ""};
    std::string code = entry.substr(plus + 1);
    code.erase(std::remove(code.begin(), code.end(), '+'), code.end());
    return {entry.substr(0, plus), code};
}

std::shared_ptr<SectionsViewController> SectionsViewController::self() {
    // shared_from_this needs the controller to be owned by a shared_ptr already, as presentOver
    // arranges; otherwise it throws std::bad_weak_ptr.
    return std::static_pointer_cast<SectionsViewController>(shared_from_this());
}

void SectionsViewController::viewDidLoad() {
    auto v = view();
    v->setBackgroundColor(platform::Color::whiteColor());
    // The button's closure holds a weak pointer, so the navigation item does not keep the picker
    // alive.
    std::weak_ptr<SectionsViewController> weak = self();
    navigationItem()->setLeftBarButtonItem(LH::itemWithIcon(
        "APP-3-1", std::nullopt, weak,
        [weak] {
            if (auto s = weak.lock()) s->clickLeftButton();
        },
        // The title's text is its key, as on the smart tab, so that other languages read it in
        // their own words.
        platform::LocalizedString("国家和地区")));
    double w = v->bounds().width(), h = v->bounds().height();
    // The search bar heads the list, so that the offset of 44 below hides the bar alone: the list
    // opens on its first entry, and pulled down (or through the index's search mark) it shows the
    // bar at (0, 64) with the entries from 108. The list's frame already starts below the bars.
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto bar = std::make_shared<platform::SearchBar>(platform::Rect{0, 0, w, 44});
    bar->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(self()));
    search = bar;
    auto list = std::make_shared<platform::TableView>(platform::Rect{0, 64, w, h - 64});
    list->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self()));
    list->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self()));
    list->setTableHeaderView(bar);
    v->addSubview(list);
    table = list;
    // The list must be loaded before resetSearch, which derives names and keys from it, and both
    // must run before reloadData.
    allNames = loadCountries();
    resetSearch();
    list->reloadData();
    list->setContentOffset({0, 44}, false);
}

void SectionsViewController::viewWillDisappear(bool) { view()->endEditing(true); }

void SectionsViewController::clickLeftButton() { dismissViewController(true); }

void SectionsViewController::reload() {
    if (auto t = table.lock()) t->reloadData();
}

void SectionsViewController::resetSearch() {
    // A deep copy, so filtering names never alters allNames, which every search starts from again.
    names = DeepMutableCopy::mutableDeepCopy(allNames);
    keys.clear();
    for (auto& [key, value] : allNames.items()) {
        // A section with nothing in it would only show its header.
        if (value.is_array() && !value.empty()) keys.push_back(key);
    }
    // std::string compares bytes, so upper-case Latin titles sort before lower-case ones and
    // before any non-ASCII title.
    std::sort(keys.begin(), keys.end());
}

void SectionsViewController::handleSearchForTerm(const std::string& term) {
    // Restarting from the full list makes each term filter everything, so deleting characters
    // widens the result again.
    resetSearch();
    auto needle = folded(term);
    std::vector<std::string> emptied;
    for (const auto& key : keys) {
        auto& entries = names[key];
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& e : entries) {
            if (folded(entryText(e)).indexOf(needle) >= 0) kept.push_back(e);
        }
        if (kept.empty()) emptied.push_back(key);
        entries = std::move(kept);
    }
    // Sections left with no match leave keys entirely, so neither their header nor their index
    // title remains.
    std::erase_if(keys,
                  [&](const std::string& k) { return std::find(emptied.begin(), emptied.end(), k) != emptied.end(); });
    reload();
}

std::string SectionsViewController::entryAt(const platform::IndexPath& indexPath) const {
    // Any out-of-range section or row yields an empty entry instead of an exception; the cell then
    // shows a blank name and a bare "+".
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(keys.size())) return "";
    const auto& entries = names.at(keys[indexPath.section]);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(entries.size())) return "";
    return entryText(entries[indexPath.row]);
}

long SectionsViewController::numberOfSectionsInTableView(const std::shared_ptr<platform::TableView>&) {
    return static_cast<long>(keys.size());
}

long SectionsViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long section) {
    if (keys.empty() || section < 0 || section >= static_cast<long>(keys.size())) return 0;
    return static_cast<long>(names[keys[section]].size());
}

std::shared_ptr<platform::TableViewCell> SectionsViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<platform::TableView>& tableView, const platform::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Value1, kCellIdentifier);
    auto [name, code] = splitEntry(entryAt(indexPath));
    cell->textLabel()->setText(name);
    // Always prefixed with '+', because splitEntry returns the code without one.
    cell->detailTextLabel()->setText("+" + code);
    return cell;
}

std::optional<std::string> SectionsViewController::tableViewTitleForHeaderInSection(
    const std::shared_ptr<platform::TableView>&, long section) {
    if (keys.empty() || section < 0 || section >= static_cast<long>(keys.size())) return std::nullopt;
    // The index's search mark is never given a header.
    if (keys[section] == platform::TableView::kIndexSearch) return std::nullopt;
    return keys[section];
}

std::vector<std::string> SectionsViewController::sectionIndexTitlesForTableView(
    const std::shared_ptr<platform::TableView>&) {
    // The side index is hidden while the search bar is being edited.
    if (isSearching_) return {};
    return keys;
}

long SectionsViewController::tableViewSectionForSectionIndexTitle(const std::shared_ptr<platform::TableView>& tableView,
                                                                  const std::string& title, long index) {
    if (title == platform::TableView::kIndexSearch) {
        // Offset 0 undoes the initial 44-point offset and brings the search bar, which sits above
        // the first entry, back into view.
        tableView->setContentOffset({0, 0}, false);
        return -1;
    }
    return index;
}

std::optional<platform::IndexPath> SectionsViewController::tableViewWillSelectRowAtIndexPath(
    const std::shared_ptr<platform::TableView>&, const platform::IndexPath& indexPath) {
    // Only the bar's text is cleared; names stays filtered, so the index path still points at the
    // tapped entry when tableViewDidSelectRowAtIndexPath reads it.
    if (auto bar = search.lock()) {
        bar->resignFirstResponder();
        bar->setText("");
    }
    isSearching_ = false;
    reload();
    return indexPath;
}

void SectionsViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                                              const platform::IndexPath& indexPath) {
    auto [name, code] = splitEntry(entryAt(indexPath));
    // Editing ends before the choice is handed on.
    view()->endEditing(true);
    // selectd may be unset; the picker still closes.
    if (selectd) selectd(name, code);
    clickLeftButton();
}

void SectionsViewController::searchBarTextDidBeginEditing(const std::shared_ptr<platform::SearchBar>&) {
    isSearching_ = true;
    reload();
}

void SectionsViewController::searchBarTextDidChange(const std::shared_ptr<platform::SearchBar>&,
                                                    const std::string& text) {
    if (text.empty()) {
        // An emptied field restores the full list at once instead of searching for nothing.
        resetSearch();
        reload();
        return;
    }
    handleSearchForTerm(text);
}

void SectionsViewController::searchBarSearchButtonClicked(const std::shared_ptr<platform::SearchBar>& bar) {
    // The search key filters the same way typing does.
    handleSearchForTerm(bar->text());
}

void SectionsViewController::searchBarCancelButtonClicked(const std::shared_ptr<platform::SearchBar>& bar) {
    // Leaving search mode brings the index back, and the full list is restored before the keyboard
    // goes.
    isSearching_ = false;
    bar->setText("");
    resetSearch();
    reload();
    bar->resignFirstResponder();
}
