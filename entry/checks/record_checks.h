// The record checks: one whole record checked field by field through the
// library, each field with its export and arguments in a fixed order, plus
// the program's own rules that need more than the record: a number met
// earlier in the same batch, a number that the register of insured persons
// gives to another person, and the category of a ПУ-3 against the kinds of
// activity of its service-period rows. Each check runs as a record check of
// the finding lists (no boxes), reports at the record's own positions and
// tells whether the record had an error. Statuses are written by the
// document checks.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "check_buffer.h"
#include "finding_lists.h"

namespace ambrel::checks {

// The numbers met in one batch of one form; letter case does not count.
class SeenNumbers {
public:
    // True the first time a number is met; it is kept from then on.
    bool firstTime(std::string_view number);

private:
    std::unordered_set<std::string> numbers_;
};

class RecordChecks {
public:
    // The register is read once, at its first use by a check.
    RecordChecks(data_module::DataModule& data, Findings& findings);

    // The payer's record. True when it has errors.
    bool payer();
    // A document of the table its view shows. True when it had an error.
    bool pu1(const dataset::RowRef& document, SeenNumbers& seen);
    bool pu2Header(const dataset::RowRef& document);
    bool pu3Header(const dataset::RowRef& document, std::span<const dataset::RowRef> serviceRows, SeenNumbers& seen);
    // A row with its document. A month row without any amount is not
    // checked.
    bool movement(const dataset::RowRef& row, const dataset::RowRef& document, SeenNumbers& seen);
    bool amounts(const dataset::RowRef& row, const dataset::RowRef& document);
    bool service(const dataset::RowRef& row, const dataset::RowRef& document);

private:
    struct Person {
        std::string surname, name, patronymic;
    };

    void start(const dataset::RowRef& record, int form, std::int64_t parent);
    void check(int k, const char* errorList);
    void checkOwner(int k, const std::string& number, const Person& holder);
    void checkCategory(std::span<const dataset::RowRef> serviceRows);
    std::string fieldOf(const dataset::RowRef& document, int form, int k) const;
    bool noPersonalNumbers() const { return data_.tables().noPersonalNumbers(); }

    data_module::DataModule& data_;
    Findings& findings_;
    CheckBuffer buffer_;
    std::optional<std::unordered_map<std::string, Person>> register_;  // by insurance number
};

// The IPU of a record; 0 when it has none yet.
std::int64_t ipuOf(const dataset::RowRef& record);

}  // namespace ambrel::checks
