#include "check_result.h"

#include <cmath>

namespace veskor {
namespace {

// The library's failure codes.
QString failureText(double result, const QString& fileName) {
    if (result == -1.0) return QStringLiteral("Невозможно открыть файл\n%1").arg(fileName);
    if (result == -2.0) return QStringLiteral("Неизвестный формат файла");
    if (result == -3.0) return QStringLiteral("Невозможно удалить временный файл!");
    return QStringLiteral("Проверку файла не удалось завершить");
}

}  // namespace

CheckOutcome decodeCheckResult(double result, const QString& fileName) {
    if (!(result >= 0.0) || result >= 2147483648.0) return {false, 0, 0, failureText(result, fileName)};
    CheckOutcome outcome;
    outcome.completed = true;
    const double errors = std::trunc(result);
    outcome.errors = int(errors);
    // Rounded, not truncated: 3.00012 holds 11.999... warnings in binary.
    outcome.warnings = int(std::lround((result - errors) * 100000.0));
    return outcome;
}

}  // namespace veskor
