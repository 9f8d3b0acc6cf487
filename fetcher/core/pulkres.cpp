/*
 * Holds the program's user texts as named constants, plus a table that gives thirty of them a
 * numeric id for Text to look up. Text walks the table in order and returns the first entry whose
 * id matches, so a duplicate id would hide the later entry. The four texts after the blank line
 * have no id and are reached only by name.
 */
#include "fetcher/core/pulkres.h"

namespace Pulkres {
const char* const _filerror = "Ошибка при перекачке файлов";
const char* const _saved = "Сохранено ";
const char* const _files = "файлов";
const char* const _checkport = "Проверьте соединение с портом ";
const char* const _checkon = "Проверьте подключение прибора ";
const char* const _port = "порт: ";
const char* const _numdev = "Нельзя получить номер прибора ";
const char* const _notopen = "Невозможно открыть файл ";
const char* const _erropen = "Ошибка открытия файла №";
const char* const _errlength = "Ошибка длины файла";
const char* const _err = "ОШИБКА";
const char* const _connect = "подключен к порту:";
const char* const _establ = "Связь не установлена!";
const char* const _devcon = "Соединение с прибором...";
const char* const _zvk = "ЗВК Вертан № ";
const char* const _allfiles = "Общее число файлов: ";
const char* const _hflawdet = "Ручной дефектоскоп:  ";
const char* const _hthick = "Ручной толщиномер ";
const char* const _aflawdet = "Автоматический дефектоскоп: ";
const char* const _athick = "Автоматический толщиномер: ";
const char* const _nofiles = "Нет файлов для загрузки";
const char* const _choosefiles = "Выберите файлы для загрузки";
const char* const _choosedir = "Выберите директорию для сохранения файлов";
const char* const _savefiles = "Сохранение файлов: ";
const char* const _fil = "Файл  № ";
const char* const _fskip = " пропущен";
const char* const _hdef = "ручной дефектоскоп...";
const char* const _hth = "ручной толщиномер...";
const char* const _adef = "автоматический дефектоскоп...";
const char* const _ath = "автоматический толщиномер...";

const char* const _noaccess = "Нет доступа к порту ";
const char* const _group = "пользователь должен входить в группу ";
const char* const _noperm = "права доступа устройства не позволяют его открыть";
const char* const _nocounts = "Не удалось прочитать число файлов прибора";

// Ids run from 65504 to 65535, with 65518 and 65519 left out, so exactly 30 entries fill the
// declared size. Each entry points at its constant instead of copying the text, so Text returns
// the same pointer as the named constant.
const Entry Table[30] = {
    {"_filerror", 65504, &_filerror},   {"_saved", 65505, &_saved},         {"_files", 65506, &_files},
    {"_checkport", 65507, &_checkport}, {"_checkon", 65508, &_checkon},     {"_port", 65509, &_port},
    {"_numdev", 65510, &_numdev},       {"_notopen", 65511, &_notopen},     {"_erropen", 65512, &_erropen},
    {"_errlength", 65513, &_errlength}, {"_err", 65514, &_err},             {"_connect", 65515, &_connect},
    {"_establ", 65516, &_establ},       {"_devcon", 65517, &_devcon},       {"_zvk", 65520, &_zvk},
    {"_allfiles", 65521, &_allfiles},   {"_hflawdet", 65522, &_hflawdet},   {"_hthick", 65523, &_hthick},
    {"_aflawdet", 65524, &_aflawdet},   {"_athick", 65525, &_athick},       {"_nofiles", 65526, &_nofiles},
    {"_choosefiles", 65527, &_choosefiles}, {"_choosedir", 65528, &_choosedir}, {"_savefiles", 65529, &_savefiles},
    {"_fil", 65530, &_fil},             {"_fskip", 65531, &_fskip},         {"_hdef", 65532, &_hdef},
    {"_hth", 65533, &_hth},             {"_adef", 65534, &_adef},           {"_ath", 65535, &_ath},
};

// Linear search over the 30 entries. An unknown id, 65518 or 65519 among them, gives the empty
// string rather than null, so a caller can use the result without checking it.
const char* Text(int id)
{
    for (const Entry& e : Table)
        if (e.id == id)
            return *e.text;
    return "";
}
}   // namespace Pulkres
