#pragma once
// Table view controllers (UITableViewController): a controller whose view is a table and which is
// the table's data source and delegate.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace platform {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain,
                                 std::optional<std::string> nibName = std::nullopt);
    // The view, as a table (loading it first).
    std::shared_ptr<TableView> tableView();
    // An interface file may build the table; anything else gets a table the size of the screen.
    void loadView() override;

private:
    TableViewStyle style_;
};

}  // namespace platform
