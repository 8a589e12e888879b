-- Processing, posting and retried writes.
--
-- An operation records who processed it and who posted it (the session's operator), when, and
-- the responsible operator the call named, stored as sent. NRORDPROCBEM numbers the processings
-- of one asset that are still in force ("2" or "4"): only the highest may be cancelled, since a
-- later processing was checked against the figures the earlier one wrote.

ALTER TABLE CAPAOPERABEM ADD COLUMN CDOPEPROCCAPA VARCHAR(12)
    CONSTRAINT FK_CAPAOPERABEM_OPEPROC REFERENCES OPERADOR (CDOPERADOR);
ALTER TABLE CAPAOPERABEM ADD COLUMN DTPROCCAPAOPER TIMESTAMP;
ALTER TABLE CAPAOPERABEM ADD COLUMN CDRESPPROCCAPA VARCHAR(12);
ALTER TABLE CAPAOPERABEM ADD COLUMN NRORDPROCBEM INTEGER;
ALTER TABLE CAPAOPERABEM ADD COLUMN CDOPECTBLCAPA VARCHAR(12)
    CONSTRAINT FK_CAPAOPERABEM_OPECTBL REFERENCES OPERADOR (CDOPERADOR);
ALTER TABLE CAPAOPERABEM ADD COLUMN DTCTBLCAPAOPER TIMESTAMP;
ALTER TABLE CAPAOPERABEM ADD COLUMN CDRESPCTBLCAPA VARCHAR(12);

CREATE UNIQUE INDEX UQ_CAPAOPERABEM_ORDPROC
    ON CAPAOPERABEM (CDEMPRESA, CDBEMATIVO, NRORDPROCBEM);

-- The asset columns a processing wrote: one row per column, with the value it held before and
-- the value written, in the typed column of its kind (text, number or date; the others NULL).
-- Cancelling restores exactly these columns, and only while the asset still holds what was
-- written.
CREATE TABLE SNAPPROCBEM (
    CDEMPRESA VARCHAR(2) NOT NULL,
    NRSEQCAPAOPEBEM VARCHAR(10) NOT NULL,
    NMCOLUNABEM VARCHAR(30) NOT NULL,
    DSANTERIOR VARCHAR(50),
    VRANTERIOR DOUBLE PRECISION,
    DTANTERIOR TIMESTAMP,
    DSGRAVADO VARCHAR(50),
    VRGRAVADO DOUBLE PRECISION,
    DTGRAVADO TIMESTAMP,
    CONSTRAINT PK_SNAPPROCBEM PRIMARY KEY (CDEMPRESA, NRSEQCAPAOPEBEM, NMCOLUNABEM),
    CONSTRAINT FK_SNAPPROCBEM_CAPA FOREIGN KEY (CDEMPRESA, NRSEQCAPAOPEBEM)
        REFERENCES CAPAOPERABEM (CDEMPRESA, NRSEQCAPAOPEBEM) ON DELETE CASCADE
);

-- Keys of retried writes: a client that lost a reply resends the call with the same key, and the
-- write, recorded here in its own transaction, is not applied twice. The key is the client's,
-- unique within its session; the fingerprint is a hash of the method and its arguments.
CREATE TABLE CHAVEESCRITA (
    DSHASHSESSAO VARCHAR(64) NOT NULL,
    DSCHAVEESCRITA VARCHAR(64) NOT NULL,
    NMMETODO VARCHAR(40) NOT NULL,
    DSHASHARGUMENTO VARCHAR(64) NOT NULL,
    DTINCCHAVE TIMESTAMP NOT NULL,
    CONSTRAINT PK_CHAVEESCRITA PRIMARY KEY (DSHASHSESSAO, DSCHAVEESCRITA)
);
