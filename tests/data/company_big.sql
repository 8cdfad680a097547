-- A 50 MiB invoice in the current company database, with bytes a test can check exactly:
-- 12800 blocks of 4 KiB, block n being SHA-256("blok<n>") repeated 128 times.
-- The server needs max_allowed_packet of at least 64M.
SET SESSION group_concat_max_len = 67108864;
INSERT INTO doklady (typ, cislodokladu, objednavka, obsah)
  SELECT 6, CONCAT(YEAR(CURDATE()), '000500'), NULL,
         GROUP_CONCAT(REPEAT(UNHEX(SHA2(CONCAT('blok', seq), 256)), 128) ORDER BY seq SEPARATOR '')
  FROM seq_0_to_12799;
