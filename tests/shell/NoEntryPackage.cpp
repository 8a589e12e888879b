// A package that loads but has no IniProc.

extern "C" int NotTheEntry() {
    return 7;
}
