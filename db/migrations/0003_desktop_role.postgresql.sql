-- The role the desktop's own connection logs in as. The screens' lookup queries read a few
-- reference tables and nothing else: the role may read exactly those, so a desktop can neither
-- write nor see the sessions, the password hashes or the operations. It is made without a
-- password: set one (ALTER ROLE zep_desktop PASSWORD ...) where logins need one.
DO $$
BEGIN
    CREATE ROLE zep_desktop LOGIN;
EXCEPTION
    -- Roles belong to the whole server: another database, or a migration running beside this
    -- one, may have made it.
    WHEN duplicate_object OR unique_violation THEN NULL;
END
$$;

DO $$
BEGIN
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO zep_desktop', current_schema());
END
$$;

GRANT SELECT ON EMPRESA, OPERADOR, MOTIVOOPER, GRUPOBEM, TIPODEPREC, TIPOOPERBEM, ESPECIFICABEM,
    ESPECTIPOOPER TO zep_desktop;
