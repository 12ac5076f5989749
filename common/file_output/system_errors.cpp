/*
 * Turns system error numbers and exceptions into Russian sentences for messages. Related numbers
 * share one sentence: a full disk and an exhausted quota both read as no space. Any number not
 * listed is named by its code. The error_code overload uses the same table through its value.
 */
#include "system_errors.h"

#include <cerrno>
#include <new>

namespace fileio {

std::string reasonText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return "На диске нет места.";
        case EACCES:
        case EPERM: return "Нет прав доступа.";
        case EROFS: return "Диск доступен только для чтения.";
        case ENOENT: return "Файл или папка не найдены.";
        case ENOTDIR: return "Часть пути не является папкой.";
        case EISDIR: return "Это папка, а не файл.";
        case EFBIG: return "Превышен наибольший допустимый размер файла.";
        case EIO: return "Ошибка ввода-вывода на диске.";
        case ENAMETOOLONG: return "Слишком длинное имя файла.";
        case EMFILE:
        case ENFILE: return "Открыто слишком много файлов.";
        case ENOMEM: return "Недостаточно памяти.";
        case EBUSY:
        case ETXTBSY: return "Файл занят другой программой.";
        case ELOOP: return "В пути слишком много символических ссылок.";
        case EEXIST: return "Файл уже существует.";
        case ENXIO:
        case ENODEV: return "Устройство недоступно.";
        // A number not listed, such as 9999, reads as "Ошибка системы, код 9999."
        default: return "Ошибка системы, код " + std::to_string(error) + ".";
    }
}

std::string reasonText(const std::error_code& ec) {
    // The file system library reports the system's numbers in both categories.
    return reasonText(ec.value());
}

std::string exceptionText(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "Недостаточно памяти для выполнения операции.";
    // Any other exception shows its own what() text unchanged, which may be English.
    return e.what();
}

}  // namespace fileio
