-- The batch screen's selection lists and its run read the branches and the assets on the
-- desktop's connection: the desktop role may read the columns they name, and no figure of an
-- asset beyond them (acquisition values, depreciation to date, dates).
GRANT SELECT (CDEMPRESA, CDFILIAL, NMFILIAL) ON FILIAL TO zep_desktop;
GRANT SELECT (CDEMPRESA, CDBEMATIVO, CDPATRIBEMATIVO, NMBEMATIVO, CDFILIAL, CDGRUPOBEM,
    CDTIPODEPREC, QTATUABEMATIVO, QTMESDEPBEM, VRTAXANODEPBEM, VRFALTADEPBEM) ON BEMATIVO
    TO zep_desktop;
