// Checks that the format plug-in tests share, and the texts of the messages that
// every plug-in built on the frame reports, as the tests expect them.
#pragma once

#include <string>

#include "FormLibClient.h"

const char* const OutOfOrder = "Неочередной вызов функции!";
const char* const HeaderReadFailed = "Ошибка чтения заголовка.";
const char* const BadHeader = "Неверный заголовок файла.";
const char* const BadFile = "Некорректный файл.";
const char* const DataReadFailed = "Ошибка чтения данных.";
const char* const WriteFailed = "Ошибка записи данных.";
const char* const MemoryError = "Ошибка памяти.";
const char* const InflateFailed = "Ошибка распаковки.";

// A plug-in bound but never asked for its information refuses every archive call as
// out of order: opening the archive at path, header, directory and extraction.
void CheckFreshObjectRefuses(FormLibClient& lib, const std::string& path);
