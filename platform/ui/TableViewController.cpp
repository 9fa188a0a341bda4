/*
 * Gives the controller a table as its view and makes the controller that table's data source and
 * delegate. loadView tries the interface file first and otherwise builds a screen-sized table of
 * the controller's style.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace platform {

TableViewController::TableViewController(TableViewStyle style, std::optional<std::string> nibName)
    : ViewController(std::move(nibName)), style_(style) {}

// Null when the view is not a TableView.
std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::loadView() {
    std::shared_ptr<TableView> table;
    if (nibName() && InterfaceFile::exists(*nibName())) {
        ViewController::loadView();
        table = std::dynamic_pointer_cast<TableView>(view());
    }
    // With no interface file, or one whose view is not a table, a new table replaces it.
    if (!table) {
        table = std::make_shared<TableView>(Screen::mainScreen().bounds(), style_);
        setView(table);
    }
    // The table keeps weak pointers, so the controller must be owned by a shared_ptr.
    auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

}  // namespace platform
