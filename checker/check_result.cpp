#include "check_result.h"

#include <cmath>

namespace veskor {
namespace {

// The library's failure codes.
QString failureText(double result) {
    if (result == -1.0) return QStringLiteral("Невозможно открыть файл");
    if (result == -2.0) return QStringLiteral("Неизвестный формат файла");
    if (result == -3.0) return QStringLiteral("Невозможно удалить временный файл!");
    return QStringLiteral("Проверку файла не удалось завершить");
}

}  // namespace

CheckOutcome decodeCheckResult(double result) {
    if (!(result >= 0.0) || result >= 2147483648.0) return {false, 0, 0, failureText(result)};
    CheckOutcome outcome;
    outcome.completed = true;
    const double errors = std::trunc(result);
    outcome.errors = int(errors);
    // Rounded, not truncated: 3.00012 holds 11.999... warnings in binary.
    outcome.warnings = int(std::lround((result - errors) * 100000.0));
    return outcome;
}

}  // namespace veskor
