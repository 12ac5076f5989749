/*
 * A dialog that shows a dataset table through a TableModel only while run lasts, narrows it by
 * typing, and hands back the selected view rows; the free functions then copy from the reference's
 * current record into a target table. run binds the model, execs, and on accept collects and sorts
 * the selection before the view drops the model. Key presses on the dialog and each child reach
 * eventFilter, which sends printable characters, as Windows-1251 bytes, to type and Backspace to
 * backspace; both keep search_ and the label in step.
 */
#include "register_picker.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTableView>
#include <algorithm>
#include <string_view>

#include "codec/cp1251_qt.h"
#include "dataset/table.h"
#include "dataset_widgets/column_widths.h"
#include "dataset_widgets/table_model.h"
#include "input_rules/text_rules.h"
#include "tables/columns.h"
#include "ui_register_picker.h"

namespace ambrel::dialogs {

namespace col = tables::col;
namespace {

using dataset::Status;
using dataset::Table;

// The search column of each mode: 0 the number (or code), 1 the surname.
tables::Column searchField(RegisterPicker::Mode mode, int searchColumn) {
    // Activity mode searches the code column whatever searchColumn_ holds.
    if (mode == RegisterPicker::Mode::Activity) return col::KVD;
    return searchColumn == 0 ? col::CNZL : col::CFZL;
}

constexpr unsigned char kCapitalYo = 0xA8;  // Ё in Windows-1251

bool isCyrillicCapital(char c) {
    const auto u = static_cast<unsigned char>(c);
    // With Ё, the range 0xC0 to 0xDF, the capitals А to Я in Windows-1251, makes up the whole
    // Cyrillic capital alphabet.
    return u == kCapitalYo || (u >= 0xC0 && u <= 0xDF);
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLatinCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

RegisterPicker::RegisterPicker(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::RegisterPicker>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FormZMAN"));
    // Its size for the original small font, or more where the bar's captions
    // need it in the font it is shown with.
    dataset::wrapCaptions(*ui_->DBGridZMAN);
    // Whole rows are selected: no caption turns bold for its column.
    ui_->DBGridZMAN->horizontalHeader()->setHighlightSections(false);
    // 580 by 320 is the least size; expandedTo widens or heightens it only where the layout's
    // minimum needs more.
    setFixedSize(QSize(580, 320).expandedTo(minimumSizeHint()));
    ui_->DBGridZMAN->verticalHeader()->setDefaultSectionSize(ui_->DBGridZMAN->fontMetrics().height() + 4);
    connect(ui_->Button1, &QPushButton::clicked, this, &RegisterPicker::deleteRow);
    connect(ui_->CheckBoxZL, &QCheckBox::toggled, this, &RegisterPicker::showWithoutNumber);
    // Every key typed anywhere in the picker is seen here first.
    installEventFilter(this);
    // A key goes first to the focused widget, so each child present now gets the filter as well as
    // the dialog.
    for (QWidget* part : findChildren<QWidget*>()) part->installEventFilter(this);
}

RegisterPicker::~RegisterPicker() = default;

QTableView* RegisterPicker::grid() const { return ui_->DBGridZMAN; }
QString RegisterPicker::searchText() const { return codec::toQString(search_); }

bool RegisterPicker::run(Mode mode, Table& reference) {
    mode_ = mode;
    reference_ = &reference;
    setWindowTitle(mode == Mode::Person ? QStringLiteral("Справочник застрахованных лиц")
                                        : QStringLiteral("Справочник видов деятельности"));
    model_ = std::make_unique<dataset::TableModel>(reference);
    model_->attachView(ui_->DBGridZMAN);
    sizeColumns();
    selected_.clear();
    // The selection is read only on accept, so a cancel leaves selected_ empty; sorting returns
    // rows picked as 5, 2, 9 as 2, 5, 9.
    const bool chosen = exec() == QDialog::Accepted;
    if (chosen)
        for (const QModelIndex& row : ui_->DBGridZMAN->selectionModel()->selectedRows()) selected_.push_back(row.row());
    std::sort(selected_.begin(), selected_.end());
    // The view lets go of the model before model_.reset() destroys it.
    ui_->DBGridZMAN->setModel(nullptr);
    model_.reset();
    return chosen;
}

void RegisterPicker::showEvent(QShowEvent* event) {
    const bool persons = mode_ == Mode::Person;
    ui_->Button1->setVisible(persons);
    ui_->CheckBoxZL->setVisible(persons);
    ui_->DBGridZMAN->setSelectionMode(persons ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    // Each showing starts with an empty search, while mode_ and searchColumn_ keep what the last
    // one left.
    search_.clear();
    ui_->Label1->clear();
    ui_->DBGridZMAN->setFocus();
    QDialog::showEvent(event);
}

// Each column shows its title and its widest value whole, in the grid's font.
void RegisterPicker::sizeColumns() {
    QTableView& grid = *ui_->DBGridZMAN;
    for (int c = 0; c < model_->columnCount(); ++c)
        grid.setColumnWidth(c, dataset::gridColumnWidth(grid, model_->headerData(c, Qt::Horizontal).toString(),
                                                         reference_->column(model_->tableColumn(c))));
}

bool RegisterPicker::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() == Qt::Key_Backspace) {
        backspace();
        return true;
    }
    const QString text = key.text();
    // Multi-character texts, non-printing keys and spaces go on to the widget, so Enter, Esc and
    // the arrows keep working.
    if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).isSpace()) return false;
    const std::string cp1251 = codec::fromQString(text);
    // A character with no single Windows-1251 byte is swallowed without any search step.
    if (cp1251.size() == 1) type(cp1251[0]);
    return true;  // the grid's own search by typing never runs
}

// One character of the incremental search: it chooses the search column
// when it is the first, must fit that column, and moves the view to the
// first row whose value begins with the text typed so far, letter for letter.
void RegisterPicker::type(char c) {
    c = input_rules::upCaseRus(c);
    // In person mode the first character picks the column: a digit 1 to 6 the number, a Cyrillic
    // capital the surname; any other first character keeps the column of the last search.
    if (search_.empty()) {
        if (mode_ == Mode::Activity) searchColumn_ = 0;
        else if (c >= '1' && c <= '6') searchColumn_ = 0;
        else if (isCyrillicCapital(c)) searchColumn_ = 1;
    }
    const bool number = mode_ == Mode::Person && searchColumn_ == 0;
    // The number column takes digits and Latin capitals, tested after latinLookAlike has mapped
    // the character.
    if (number) c = input_rules::latinLookAlike(std::string_view(&c, 1)).front();
    const bool fits = mode_ == Mode::Activity ? isDigit(c) || isCyrillicCapital(c)
                      : number                ? isDigit(c) || isLatinCapital(c)
                                              : isCyrillicCapital(c);
    tables::Column field = searchField(mode_, searchColumn_);
    // The text never grows past the column's width: with a width of 14 a fifteenth character is
    // dropped while the label is still refreshed. Without a reference the width is 0, so nothing
    // is added and locate is never reached.
    const int width = reference_ ? reference_->column(reference_->columnIndex(field)).width : 0;
    if (fits && int(search_.size()) < width) {
        search_ += c;
        (void)reference_->locate(dataset::Filter().where(field, dataset::Op::StartsWith, dataset::Value::text(search_)));
    }
    ui_->Label1->setText(searchText());
}

void RegisterPicker::backspace() {
    if (!search_.empty()) search_.pop_back();
    ui_->Label1->setText(searchText());
}

void RegisterPicker::deleteRow() {
    if (!reference_ || reference_->isEmpty()) return;
    if (QMessageBox::question(this, QStringLiteral("Вопрос"), QStringLiteral("Вы действительно хотите удалить запись?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (const Status s = reference_->remove(); s.isFailed())
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QString::fromStdString(s.message()));
}

// The register shows either the persons with a number or those without.
void RegisterPicker::showWithoutNumber(bool on) {
    // The filter is for the register only; in activity mode the box is hidden and a toggle does
    // nothing.
    if (!reference_ || mode_ != Mode::Person) return;
    const Status s =
        reference_->setFilter(dataset::Filter().where(col::CNZL, on ? dataset::Op::IsNull : dataset::Op::NotNull));
    if (s.isFailed()) QMessageBox::critical(this, QStringLiteral("Ошибка"), QString::fromStdString(s.message()));
}

Status copyPerson(const Table& persons, Table& target) {
    for (tables::Column column : {col::CNZL, col::CFZL, col::CIZL, col::COZL}) {
        // edit is called again before each setText; the first step that fails ends the copy with
        // its status.
        if (Status s = target.edit(); !s.ok()) return s;
        if (Status s = target.setText(column, persons.text(column)); !s.ok()) return s;
    }
    return Status::done();
}

namespace {

// A questionnaire takes the person into the data of its issued certificate.
Status copyIntoCertificate(const Table& persons, Table& target) {
    if (Status s = target.edit(); !s.ok()) return s;
    if (Status s = target.setText(col::CSSSNZL, persons.text(col::CNZL)); !s.ok()) return s;
    for (auto [to, from] :
         {std::pair{col::CSSSFZL, col::CFZL}, std::pair{col::CSSSIZL, col::CIZL}, std::pair{col::CSSSOZL, col::COZL}}) {
        if (Status s = target.setText(to, persons.text(from)); !s.ok()) return s;
    }
    return Status::done();
}

}  // namespace

Status pickPersons(RegisterPicker& picker, Table& persons, Table& target) {
    // A target that cannot be changed returns done without showing the picker.
    if (!target.canModify()) return Status::done();
    if (!picker.run(RegisterPicker::Mode::Person, persons) || persons.isEmpty()) return Status::done();
    // A target with CSSSNZL takes one person, the register's current one, whatever rows were
    // selected.
    if (target.columnIndex(col::CSSSNZL) >= 0) return copyIntoCertificate(persons, target);
    const std::vector<int> rows = picker.selectedRows();
    // Accepted with no row selected: the current person goes in alone.
    if (rows.empty()) return copyPerson(persons, target);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (Status s = persons.moveTo(rows[i]); !s.ok()) return s;
        if (Status s = copyPerson(persons, target); !s.ok()) return s;
        // A record is inserted only between persons, so three rows fill the current record and two
        // inserted ones.
        if (i + 1 < rows.size())
            if (Status s = target.insert(); !s.ok()) return s;
    }
    return Status::done();
}

Status pickActivity(RegisterPicker& picker, Table& activities, Table& target) {
    // The picker runs before the target is tested, so a target without KVD or one that cannot be
    // changed still shows it and then returns done.
    if (!picker.run(RegisterPicker::Mode::Activity, activities) || activities.isEmpty()) return Status::done();
    if (target.columnIndex(col::KVD) < 0 || !target.canModify()) return Status::done();
    if (Status s = target.edit(); !s.ok()) return s;
    return target.setText(col::KVD, activities.text(col::KVD));
}

}  // namespace ambrel::dialogs
