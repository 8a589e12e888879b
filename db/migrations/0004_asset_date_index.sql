-- The operations of one asset by date. The processing looks for another accounting transfer of
-- the same asset and day: by the company's date index alone that read walks every operation of
-- the day, and a batch dates all of its operations alike, so each processing cost grew with the
-- batch. This index leads with the asset and supersedes the one on the asset alone.
DROP INDEX IX_CAPAOPERABEM_BEM;
CREATE INDEX IX_CAPAOPERABEM_BEMDATA ON CAPAOPERABEM (CDEMPRESA, CDBEMATIVO, DTCAPAOPEBEM);
