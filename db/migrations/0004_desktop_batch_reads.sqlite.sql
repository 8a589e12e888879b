-- SQLite has no roles: the desktop opens the file read-only. The version is kept in step with
-- PostgreSQL's.
SELECT 1;
