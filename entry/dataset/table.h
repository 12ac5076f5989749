// A table of the data-entry program: held whole in memory while open, one
// current record, the states browse / edit / insert, events in the order the
// program relies on, and views (filter, order, master link) over its rows.
// Every post and delete is written to the table's file before it returns; a
// write that fails leaves the file as it was and the record in edit with its
// values, and the failure comes back to the caller.
//
// Event order:
//   insert/append: pending edit posted -> beforeInsert -> beforeScroll ->
//                  beforeLeave -> (new record: defaults, master link)
//                  onNewRecord -> afterInsert -> afterScroll
//   edit:          beforeEdit -> afterEdit      (an empty table inserts)
//   post:          input flushed -> details posted -> beforePost -> write ->
//                  (on failure onPostError, record stays) -> details follow
//                  -> afterPost
//   cancel:        beforeCancel -> afterCancel
//   delete:        beforeDelete -> beforeScroll -> beforeLeave -> write ->
//                  afterDelete -> afterScroll   (a new record is cancelled);
//                  when the row stays after beforeDelete agreed (a refused
//                  scroll, a failed write): onDeleteError
//   moves, locate, bookmarks: pending edit posted (an untouched new record
//                  is cancelled) -> beforeScroll -> beforeLeave -> move ->
//                  details follow -> afterScroll
//                  A record that the filter no longer passes once posted
//                  here stays shown until the cursor is on another record:
//                  a refused move leaves it current.
//   open: afterOpen -> afterScroll; close: beforeClose
// A detail follows its master without asking its own beforeScroll or
// beforeLeave: it must show the rows of the master's current record.
// Handlers may change other tables and may call this table again once its
// state is settled.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "column_values.h"
#include "filter.h"
#include "observers.h"
#include "row_set.h"
#include "schema.h"
#include "status.h"
#include "table_opening.h"

namespace ambrel::dataset {

class Table;

enum class State { Browse, Edit, Insert };

// Read access to one row: a stored row, or the current record while it is
// being edited.
class RowRef {
public:
    RowRef() = default;
    RowRef(const Table* table, Slot slot) : table_(table), slot_(slot) {}
    explicit operator bool() const { return table_ != nullptr; }
    Value value(int column) const;
    Value value(std::string_view column) const;
    std::string text(int column, TextForm form = TextForm::Plain) const;
    std::string text(std::string_view column, TextForm form = TextForm::Plain) const;
    // The row's storage key, which the table's file gives no other row;
    // 0 for a record being inserted.
    std::int64_t key() const;
    const Table& table() const { return *table_; }

private:
    friend class Table;
    const Table* table_ = nullptr;
    Slot slot_ = kNoSlot;  // kNoSlot: the record being edited
};

using Hook = std::function<Status(Table&)>;
using SetTextRule = std::function<Status(Table&, int column, std::string_view text)>;
using Calculation = std::function<Value(const RowRef& row)>;

struct Events {
    Hook afterOpen, beforeClose;
    Hook beforeInsert, onNewRecord, afterInsert;
    Hook beforeEdit, afterEdit;
    Hook beforePost, afterPost;
    std::function<void(Table&, Status& failure)> onPostError;  // may reword the failure
    Hook beforeCancel, afterCancel;
    Hook beforeDelete, afterDelete;
    std::function<void(Table&, const Status& failure)> onDeleteError;
    Hook beforeScroll, afterScroll;
    // The cursor is about to leave the current record (after beforeScroll):
    // newRecord tells that the record being left was a new one, posted or
    // cancelled on the way. A refusal cancels the move.
    std::function<Status(Table&, bool newRecord)> beforeLeave;
};

struct Bookmark {
    Slot slot = kNoSlot;
    std::int64_t key = 0;
    bool valid() const { return slot != kNoSlot; }
};

struct Located {
    Status status;
    bool found = false;
};

class Table {
public:
    explicit Table(Schema schema);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Columns.
    const Schema& schema() const { return schema_; }
    const std::string& name() const { return schema_.name; }
    int columnCount() const { return int(schema_.columns.size()); }
    int columnIndex(std::string_view column) const { return schema_.indexOf(column); }
    // False for the -1 of a name that is not there: such a column reads as
    // empty and refuses to be written.
    bool hasColumn(int index) const { return index >= 0 && index < columnCount(); }
    const ColumnDef& column(int index) const { return schema_.columns[index]; }
    ColumnDef& column(int index) { return schema_.columns[index]; }  // label, mask, visibility...
    void setSetTextRule(std::string_view column, SetTextRule rule);
    void setCalculation(std::string_view column, Calculation calculation);
    Events& events() { return events_; }

    // Opening and closing.
    Status open(const std::filesystem::path& file, const OpenOptions& options = {}, OpenReport* report = nullptr);
    // Opens any table file with the columns it describes, read-only.
    Status openAsIs(const std::filesystem::path& file);
    // Opens an empty table without a file (rows live in memory only).
    void openInMemory();
    void close();
    bool isOpen() const { return open_; }
    const std::filesystem::path& file() const { return path_; }
    // Whether the table's file is open here and taken for writing.
    bool holdsFile() const { return file_ != nullptr; }

    // State.
    State state() const { return state_; }
    bool editing() const { return state_ != State::Browse; }
    bool modified() const { return modified_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    bool canModify() const { return open_ && !readOnly_; }

    // Cursor over the view.
    int recordCount() const { return int(rows_.view().size()); }
    bool isEmpty() const { return rows_.view().empty(); }
    int recNo() const { return pos_; }  // 0-based place in the view, -1 when none
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    Status first();
    Status last();
    Status next();
    Status prior();
    Status moveTo(int position);
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& bookmark) const;
    Status gotoBookmark(const Bookmark& bookmark);

    // Fields of the current record.
    RowRef current() const;
    Value value(int column) const;
    Value value(std::string_view column) const;
    bool isNull(int column) const { return value(column).isNull(); }
    std::string text(int column, TextForm form = TextForm::Plain) const;
    std::string text(std::string_view column, TextForm form = TextForm::Plain) const;
    // Writes straight into the record, converting the value to the column.
    Status setValue(int column, const Value& value);
    Status setValue(std::string_view column, const Value& value);
    // Writes typed text through the column's set-text rule, if it has one.
    Status setText(int column, std::string_view text);
    Status setText(std::string_view column, std::string_view text);
    // Converts text to the column's kind and writes it: what a rule does
    // after its own treatment, and what a column without a rule does.
    Status assignText(int column, std::string_view text);
    // The value as the column would store it, or the column's refusal.
    Status convert(int column, const Value& value, Value& out) const;

    // Records.
    Status insert();
    Status append();
    Status edit();
    Status post();
    Status cancel();
    Status remove();
    // As leaving the record would: typed text is taken in, a changed record
    // posted, an untouched one cancelled; the details first.
    Status settle();

    // Views.
    Status setFilter(const Filter& filter);
    const Filter& filter() const { return rows_.filter(); }
    Status setFiltered(bool on);
    bool filtered() const { return rows_.filtered(); }
    Status setOrder(const std::vector<std::string>& columns);
    std::vector<std::string> order() const;
    // Shows only rows whose link column equals the master's column in the
    // master's current record; a new row gets that value.
    Status setMaster(Table& master, std::string_view masterColumn, std::string_view linkColumn);
    void clearMaster();
    Table* master() const { return master_; }

    // Moves to the first row of the view that meets the filter.
    Located locate(const Filter& condition);
    // Finds a row without moving: within the view, or among all rows.
    RowRef lookup(const Filter& condition, Scope scope = Scope::View) const;
    // Visits, or counts, the rows that meet the condition, in the order.
    void forEach(const Filter& condition, Scope scope, const std::function<void(const RowRef&)>& visit) const;
    int count(const Filter& condition, Scope scope = Scope::View) const;
    // The highest storage key of the table's rows, 0 for none; the file
    // gives every later row a higher one.
    std::int64_t highestKey() const { return rows_.highestKey(); }
    // Deletes every row, shown or not, that meets the condition, in one
    // write and without the delete events: the program's own removal of the
    // rows that belong to a record it deleted.
    Status removeWhere(const Filter& condition);
    Status removeWhere(const std::function<bool(const RowRef&)>& condition);

    // Sums of a column over the view's rows that share the current record's
    // group value; null while switched off or when nothing is summed.
    void addAggregate(std::string name, std::string_view column, std::string_view groupColumn);
    void setAggregatesActive(bool on);
    bool aggregatesActive() const { return aggregatesActive_; }
    Value aggregate(std::string_view name) const;

    // Observers, and freezing them during bulk work.
    void attach(TableObserver* observer);
    void detach(TableObserver* observer);
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return observers_.frozen(); }

    // Rows as a grid shows them: the view, with the new record in its place
    // while inserting.
    int shownRowCount() const { return int(rows_.view().size()) + (state_ == State::Insert ? 1 : 0); }
    int shownCurrentRow() const { return state_ == State::Insert ? insertPos_ : pos_; }
    RowRef shownRow(int row) const;
    Status moveToShown(int row);

private:
    friend class RowRef;
    friend class Batch;
    struct Aggregate {
        std::string name;
        int column, group;
    };

    Value valueAt(Slot slot, int column) const;
    Slot currentSlot() const { return pos_ >= 0 && pos_ < int(rows_.view().size()) ? rows_.view()[pos_] : kNoSlot; }
    void placeCursor(int position);
    Status flushInput();
    Status settleToLeave();
    void keepCurrent();
    bool dropKept();
    Status call(const Hook& hook);
    Status beginInsert(bool append);
    Status askToLeave(bool newRecord);
    Status moveToSlot(Slot slot, int fallback, bool leavingNew);
    Status deleteFailed(Status failure);
    Status finishMove(Slot previous);
    Status finishViewChange(Slot previous);
    Status followMaster();
    Status notifyDetails();
    Value masterKey() const;
    void notify(TableObserver::Change change, int column = -1);
    void discardEdit();
    std::vector<Value> fileValues(const std::vector<Value>& record) const;
    Status reloadRows();

    Schema schema_;
    RowSet rows_;
    std::unique_ptr<TableFile> file_;
    std::filesystem::path path_;
    std::vector<int> fileColumn_;  // schema column -> file column, -1 when not stored
    bool open_ = false;
    std::int64_t memoryKey_ = 0;   // last key given to a row of a table without a file

    int pos_ = -1;
    bool bof_ = true, eof_ = true;

    State state_ = State::Browse;
    std::vector<Value> buffer_;    // the record in edit or insert
    Slot editSlot_ = kNoSlot;
    int insertPos_ = 0;
    bool modified_ = false;
    bool readOnly_ = false;

    Table* master_ = nullptr;
    int masterColumn_ = -1;
    std::vector<Table*> details_;

    std::vector<Aggregate> aggregates_;
    bool aggregatesActive_ = false;

    Observers observers_;

    std::vector<SetTextRule> setTextRules_;
    std::vector<Calculation> calculations_;
    Events events_;
};

// Tables whose observers are frozen for a scope: grids and cards follow
// once, when it ends, instead of at every row a bulk command passes.
class ControlsFrozen {
public:
    ControlsFrozen() = default;
    explicit ControlsFrozen(Table& table) { freeze(table); }
    ~ControlsFrozen() {
        for (Table* table : tables_) table->enableControls();
    }
    ControlsFrozen(const ControlsFrozen&) = delete;
    ControlsFrozen& operator=(const ControlsFrozen&) = delete;

    void freeze(Table& table) {
        table.disableControls();
        tables_.push_back(&table);
    }

private:
    std::vector<Table*> tables_;
};

// Copies the current record of a source into the record being edited:
// columns of the same name, or the first count columns by position.
Status copyByName(const RowRef& from, Table& to);
Status copyByPosition(const RowRef& from, Table& to, int count);

}  // namespace ambrel::dataset
