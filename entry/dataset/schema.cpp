#include "schema.h"

#include <array>
#include <strings.h>
#include <utility>

namespace ambrel::dataset {
namespace {

constexpr std::array<std::pair<ColumnType, std::string_view>, 7> kTypeNames = {{
    {ColumnType::Text, "text"},
    {ColumnType::Date, "date"},
    {ColumnType::DateTime, "datetime"},
    {ColumnType::Int16, "int16"},
    {ColumnType::Int32, "int32"},
    {ColumnType::Float, "float"},
    {ColumnType::AutoInc, "autoinc"},
}};

ColumnDef make(std::string name, ColumnType type, int width, std::string label) {
    ColumnDef c;
    c.name = std::move(name);
    c.type = type;
    c.width = width;
    c.label = std::move(label);
    return c;
}

}  // namespace

std::string_view columnTypeName(ColumnType type) {
    for (const auto& [t, name] : kTypeNames)
        if (t == type) return name;
    return "?";
}

std::optional<ColumnType> columnTypeFromName(std::string_view name) {
    for (const auto& [t, n] : kTypeNames)
        if (n == name) return t;
    return std::nullopt;
}

int Schema::indexOf(std::string_view column) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& n = columns[i].name;
        if (n.size() == column.size() && strncasecmp(n.data(), column.data(), n.size()) == 0) return int(i);
    }
    return -1;
}

ColumnDef textColumn(std::string name, int width, std::string label) {
    return make(std::move(name), ColumnType::Text, width, std::move(label));
}
ColumnDef dateColumn(std::string name, std::string label) {
    return make(std::move(name), ColumnType::Date, 0, std::move(label));
}
ColumnDef dateTimeColumn(std::string name, std::string label) {
    return make(std::move(name), ColumnType::DateTime, 0, std::move(label));
}
ColumnDef int16Column(std::string name, std::string label) {
    return make(std::move(name), ColumnType::Int16, 0, std::move(label));
}
ColumnDef int32Column(std::string name, std::string label) {
    return make(std::move(name), ColumnType::Int32, 0, std::move(label));
}
ColumnDef floatColumn(std::string name, std::string label) {
    return make(std::move(name), ColumnType::Float, 0, std::move(label));
}
ColumnDef autoIncColumn(std::string name, std::string label) {
    return make(std::move(name), ColumnType::AutoInc, 0, std::move(label));
}
ColumnDef hidden(ColumnDef column) {
    column.hidden = true;
    return column;
}

ColumnDef addedLater(ColumnDef column) {
    column.addedLater = true;
    return column;
}

}  // namespace ambrel::dataset
