-- The batch queries test list membership with INSTR(list, code), SQLite's built-in: position of
-- the first occurrence counted from 1, 0 when absent, NULL when either text is NULL.
CREATE OR REPLACE FUNCTION INSTR(haystack TEXT, needle TEXT) RETURNS INTEGER
    LANGUAGE SQL IMMUTABLE STRICT PARALLEL SAFE
    AS 'SELECT strpos(haystack, needle)';
