// The user texts of fetchfiles.
#pragma once

namespace Pulkres {
extern const char* const _filerror;
extern const char* const _saved;
extern const char* const _files;
extern const char* const _checkport;
extern const char* const _checkon;
extern const char* const _port;
extern const char* const _numdev;
extern const char* const _notopen;
extern const char* const _erropen;
extern const char* const _errlength;
extern const char* const _err;
extern const char* const _connect;
extern const char* const _establ;
extern const char* const _devcon;
extern const char* const _zvk;
extern const char* const _allfiles;
extern const char* const _hflawdet;
extern const char* const _hthick;
extern const char* const _aflawdet;
extern const char* const _athick;
extern const char* const _nofiles;
extern const char* const _choosefiles;
extern const char* const _choosedir;
extern const char* const _savefiles;
extern const char* const _fil;
extern const char* const _fskip;
extern const char* const _hdef;
extern const char* const _hth;
extern const char* const _adef;
extern const char* const _ath;

// Texts this program adds on Linux.
extern const char* const _noaccess;     // a port that exists but may not be opened
extern const char* const _group;        // followed by the group that owns the device
extern const char* const _noperm;       // no group may open the device
extern const char* const _nocounts;     // the file counts could not be read

struct Entry {
    const char* name;
    int id;
    const char* const* text;
};
// The table by id, for lookups and for checks.
extern const Entry Table[30];
const char* Text(int id);
}   // namespace Pulkres
