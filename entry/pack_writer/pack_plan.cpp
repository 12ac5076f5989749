/*
 * Splits one form's documents into packs in writing order, counting sheets so that no pack reaches
 * kSheetsPerPack. Planner holds the pack being filled. Each add method appends a document's record
 * lines, counts its type and closes the pack when the sheet limit or a rule of its form calls for
 * it. close fills in the document type line kept as the pack's first line, keeps the pack only if
 * it has a document, and starts the next one; finish closes the last.
 */
#include "pack_plan.h"

#include "pack_file/pack_text.h"

namespace ambrel::pack_writer {

using packfile::Record;

namespace {

// ПУ-2 rows: a document's first 35 rows share its first sheet with the
// header, every further 40 rows take a sheet.
constexpr int kRowsOnFirstSheet = 35;
constexpr int kRowsPerSheet = 40;

// Fields are appended after the tag in list order; opensUnit is true for document lines and false
// for row lines.
std::string recordLine(Record record, const std::vector<std::string>& fields, bool opensUnit) {
    std::string line = packfile::startLine(packfile::tag(record), opensUnit);
    for (const std::string& value : fields) packfile::appendField(line, value);
    return line;
}

// A count or sum of a ПУ-3 line: a blank when it is 0.
std::string blankWhenZero(std::int64_t number) { return number == 0 ? std::string() : std::to_string(number); }

class Planner {
public:
    // Starting at once reserves the first pack's document type slot before any document arrives.
    explicit Planner(Form form) : form_(form) { start(); }

    // Closes the pack in progress and moves the packs out, so it is meant to be called once.
    std::vector<PlannedPack> finish() {
        close();
        return std::move(packs_);
    }

    void addPu1(const PackDocument& document) {
        // One sheet per document: with the pack's own sheet, the 199th document brings sheets_ to
        // 200 and closes the pack.
        beginDocument(document, true);
        std::string& line = pack_.lines.emplace_back(recordLine(Record::Pu1, document.fields, true));
        countType(document);
        packfile::closeUnit(line);
        if (++sheets_ >= kSheetsPerPack) close();
    }

    // One pack a document; the rows that do not fit go on in the next.
    void addPu2(const PackDocument& document) {
        // next runs on across passes, so a continuation pack starts with the first row the
        // previous pack could not hold.
        std::size_t next = 0;
        do {
            // Only the first pass puts the document in begun; a continuation still counts as a
            // document of its pack.
            beginDocument(document, next == 0);
            ++sheets_;
            const std::size_t headerLine = pack_.lines.size();
            // An empty line is kept for the ПУ-2 header, which is written only after the loop
            // knows how many rows this pack holds.
            pack_.lines.emplace_back();
            int rows = 0;
            while (next < document.rows.size()) {
                const PackRow& row = document.rows[next++];
                ++rows;
                pack_.movements.push_back(row.key);
                pack_.lines.push_back(recordLine(Record::Movement, row.fields, false));
                const bool last = next == document.rows.size();
                // With 80 rows the count rises at row 75 (35 + 40) and again at row 80, the last;
                // when the last row ends a sheet exactly, as row 75 of 75, it rises only once.
                if ((rows > kRowsOnFirstSheet && (rows - kRowsOnFirstSheet) % kRowsPerSheet == 0) || last) ++sheets_;
                // At the sheet limit the rest of the rows wait for a fresh pack on the next pass.
                if (sheets_ >= kSheetsPerPack) break;
            }
            std::vector<std::string> fields = document.fields;
            // Field 6 takes the rows of this pack, not the document's total.
            fields[fieldSlot(kPu2RowCountField)] = std::to_string(rows);
            pack_.lines[headerLine] = recordLine(Record::Pu2, fields, true);
            countType(document);
            pack_.lastRowCount = rows;
            // The unit closes on the last line: the last row, or the header when the document has
            // no rows.
            packfile::closeUnit(pack_.lines.back());
            // Every pass closes its pack, so each ПУ-2 pack holds one document or one part of it.
            close();
        } while (next < document.rows.size());
    }

    // A new type never shares a pack with the one before.
    void addPu3(const PackDocument& document) {
        // A change of type closes only a pack that has documents; lastType_ starts at -1, so the
        // first document never closes one.
        if (pack_.documentCount > 0 && document.type != lastType_) close();
        lastType_ = document.type;
        beginDocument(document, true);
        std::vector<std::string> fields = document.fields;
        for (std::size_t i = 0; i < document.sums.size(); ++i) {
            // A zero sum is blank on the document line, but every sum adds to the pack's totals,
            // which docTypeLine writes in full digits.
            fields[fieldSlot(kPu3FirstSumField) + i] = blankWhenZero(document.sums[i]);
            pack_.sums[i] += document.sums[i];
        }
        fields[fieldSlot(kPu3AccrualCountField)] = blankWhenZero(std::int64_t(document.rows.size()));
        fields[fieldSlot(kPu3ServiceCountField)] = blankWhenZero(std::int64_t(document.services.size()));
        pack_.lines.push_back(recordLine(Record::Pu3, fields, true));
        for (const PackRow& row : document.rows) pack_.lines.push_back(recordLine(Record::Accrual, row.fields, false));
        for (const PackRow& row : document.services)
            pack_.lines.push_back(recordLine(Record::Seniority, row.fields, false));
        packfile::closeUnit(pack_.lines.back());
        countType(document);
        // For the statistics line, which records the row count of the pack's last document.
        pack_.lastRowCount = int(document.rows.size());
        if (++sheets_ >= kSheetsPerPack) close();
    }

private:
    void start() {
        pack_ = PlannedPack{};
        pack_.form = form_;
        pack_.lines.emplace_back();  // the document type line, known when the pack closes
        sheets_ = 1;
    }

    // A pack without documents is dropped.
    void close() {
        // The document type line needs the final count and sums, which is why start leaves its
        // slot empty until here.
        if (pack_.documentCount > 0) {
            pack_.lines.front() = docTypeLine(form_, pack_.documentCount, pack_.sums);
            packs_.push_back(std::move(pack_));
        }
        start();
    }

    void beginDocument(const PackDocument& document, bool first) {
        ++pack_.documentCount;
        if (first) pack_.begun.push_back(&document);
    }

    void countType(const PackDocument& document) {
        // A type of -1, a letter typeIndex does not know, counts in documentCount but in no type
        // counter.
        if (document.type >= 0) ++pack_.typeCounts[std::size_t(document.type)];
    }

    Form form_;
    std::vector<PlannedPack> packs_;
    PlannedPack pack_;
    // The pack itself is one sheet before any document.
    int sheets_ = 1;
    int lastType_ = -1;
};

}  // namespace

// Each document goes to the add method of the form given, whatever form the document itself says.
std::vector<PlannedPack> planPacks(Form form, const std::vector<PackDocument>& documents) {
    Planner planner(form);
    for (const PackDocument& document : documents) {
        switch (form) {
            case Form::PU1: planner.addPu1(document); break;
            case Form::PU2: planner.addPu2(document); break;
            case Form::PU3: planner.addPu3(document); break;
        }
    }
    return planner.finish();
}

}  // namespace ambrel::pack_writer
