// The tools that pages, grids and the query commands switch on and off
// together, and which of them each page offers.
#pragma once

#include <array>
#include <bitset>
#include <initializer_list>

#include "record_navigator.h"

class QIcon;
class QObject;

namespace ambrel::app {

enum class Tool {
    Navigator,
    Query,               // "Ввод запроса"
    RunQuery,            // "Выполнить запрос"
    QuickSearch,         // "Быстрый поиск"
    CardMode,            // "Режим карточка"
    OperationalControl,  // "Оперативный контроль"
    Check,               // "Проверить"
    Make,                // "Формирование электронных документов"
    CheckRecord,         // "Проверить запись"
    CheckDocument,       // "Проверить документ"
    CheckDocuments,      // "Проверить документы"
    CheckAll,            // "Проверить всё"
};
inline constexpr int kToolCount = 12;

class ToolSet {
public:
    ToolSet() = default;
    ToolSet(std::initializer_list<Tool> tools) {
        for (Tool t : tools) bits_.set(std::size_t(t));
    }
    void insert(Tool t) { bits_.set(std::size_t(t)); }
    bool contains(Tool t) const { return bits_.test(std::size_t(t)); }
    bool operator==(const ToolSet&) const = default;

private:
    std::bitset<kToolCount> bits_;
};

// The pages of the main window, by index.
enum Page { kPayerPage = 0, kPacksPage = 1, kPu1Page = 2, kPu2Page = 3, kPu3Page = 4 };

// What a page offers: the navigator's buttons and the tools it disables
// (all others are enabled).
struct PageTools {
    RecordNavigator::Buttons buttons;
    ToolSet disabled;
};
PageTools pageTools(int page, bool cardMode);

// The icon of a tool with its disabled form faded to a trace of itself:
// some standard icons look much the same greyed, and a disabled tool must
// not look as if it could be used.
QIcon fadedWhenDisabled(const QIcon& icon);

// The members of the tool set: actions and widgets of the window.
class Tools {
public:
    void add(Tool tool, QObject* member) { members_[std::size_t(tool)] = member; }
    // Each member in the set gets enabled = flag, every other one the
    // opposite.
    void enableTools(const ToolSet& set, bool flag);
    void setEnabled(Tool tool, bool on);
    bool isEnabled(Tool tool) const;

private:
    std::array<QObject*, kToolCount> members_{};
};

}  // namespace ambrel::app
