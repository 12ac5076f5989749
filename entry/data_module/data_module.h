// The data module of the data-entry program: the program's tables with the
// handlers of their record events (defaults and stamps, the month rows of a
// new ПУ-3, cascaded deletions, the guards of insertions and deletions), the
// input rules of their columns, the month filter and the save question.
// No widgets: messages and the few controls the handlers touch go through
// the Frontend.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dataset/date_time.h"
#include "dataset/table.h"
#include "flag_scope.h"
#include "frontend.h"
#include "input_rules/column_rules.h"
#include "input_rules/type_lists.h"
#include "tables/table_set.h"

namespace ambrel::data_module {

// The document and row tables, in the order the save question posts them.
inline constexpr std::array<tables::TableId, 12> kDocumentAndRowTables = {
    tables::TableId::OPU1, tables::TableId::OPU2, tables::TableId::ODvig,
    tables::TableId::OPU3, tables::TableId::OStaj, tables::TableId::OVznosy,
    tables::TableId::APU1, tables::TableId::APU2, tables::TableId::ADvig,
    tables::TableId::APU3, tables::TableId::AStaj, tables::TableId::AVznosy,
};

class DataModule : public input_rules::RuleContext {
public:
    DataModule(std::filesystem::path dataFolder, Frontend& frontend);
    ~DataModule() override;
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    tables::TableSet& tables() { return tables_; }
    dataset::Table& table(tables::TableId id) { return tables_.table(id); }
    dataset::Table& view(tables::View v) { return tables_.view(v); }
    Frontend& frontend() { return frontend_; }

    // The clock of defaults, stamps and the current year; the system's own
    // unless set.
    void setClock(std::function<dataset::DateTime()> clock) { clock_ = std::move(clock); }
    dataset::DateTime now() const { return clock_(); }
    dataset::Date today() const { return now().date(); }

    // Set around the program's own record changes: while it is set no
    // question is asked, no edit stamp written, no default filled in beyond
    // the creation stamp, and the guards let the change through.
    bool internalOperation() const { return internalOperation_; }
    FlagScope internalOperationScope() { return FlagScope(internalOperation_, true); }

    // A new record of some table has started and not yet been posted or
    // cancelled.
    bool newRecordPending() const { return newRecordPending_; }

    // Set while the archive mover and the imports create pack rows.
    bool packCreationAllowed() const { return packCreationAllowed_; }
    void setPackCreationAllowed(bool allowed) { packCreationAllowed_ = allowed; }
    FlagScope packCreationScope() { return FlagScope(packCreationAllowed_, true); }

    // The save question: Yes posts every pending change, No cancels them,
    // Cancel leaves them; No without asking when nothing is pending. A post
    // that fails is reported and answers Cancel, so that nothing is lost.
    Answer askSaveChanges();
    bool pendingChanges() const;
    // Any document or row table, or the payer's, holds a new record.
    bool anyTableInserting() const;

    // Shows the month rows of the current ПУ-3 of the view for a period.
    dataset::Status filterMonthsByPeriod(std::string_view period) override;
    // Before rows are added to a document still being entered, the document
    // is posted; refused when the rows' view has no document at all.
    dataset::Status postPendingHeader(dataset::Table& rows);

    // For the input rules.
    int currentYear() const override;
    bool noPersonalNumbers() const override { return tables_.noPersonalNumbers(); }
    input_rules::TypePicks& typePicks() override { return typePicks_; }

private:
    struct Cascade {
        tables::TableId owner;
        dataset::Value key;
    };

    void bindEvents();
    // Record events.
    dataset::Status onNewRecord(tables::TableId id, dataset::Table& t);
    dataset::Status onNewPack(dataset::Table& packs);
    dataset::Status fillDefaults(tables::TableId id, dataset::Table& t);
    dataset::Status afterEdit(dataset::Table& t);
    dataset::Status clearCertificate(dataset::Table& t);
    dataset::Status afterPost(tables::TableId id, dataset::Table& t);
    dataset::Status giveMonthRows(tables::TableId id, dataset::Table& document);
    dataset::Status afterPu3Scroll(dataset::Table& t);
    // Guards and deletions.
    dataset::Status beforeInsert(tables::TableId id, dataset::Table& t);
    dataset::Status beforeDelete(tables::TableId id, dataset::Table& t);
    dataset::Status afterDelete(dataset::Table& t);
    void onDeleteError();
    std::optional<Cascade> dependentsOf(tables::TableId id, const dataset::Table& t) const;
    bool hasDependents(const Cascade& cascade) const;
    dataset::Status removeDependents(const Cascade& cascade);
    dataset::Status removePackDocuments(const dataset::Value& pack);
    Answer ask(std::string text, std::string caption, Icon icon, Buttons buttons);
    // Status bar.
    void showStamps(const dataset::Table& t);
    void showCount(const dataset::Table& t);

    Frontend& frontend_;
    tables::TableSet tables_;
    std::function<dataset::DateTime()> clock_ = [] { return dataset::now(); };
    input_rules::TypePicks typePicks_;
    bool internalOperation_ = false;
    bool newRecordPending_ = false;
    bool packCreationAllowed_ = false;
    bool operDownBeforeDelete_ = false;
    std::optional<Cascade> pendingCascade_;
};

}  // namespace ambrel::data_module
