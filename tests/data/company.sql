-- A company database: documents, contracts and the address book, in the current database.
-- The loader has chosen the database (USE) and set @firma, the company's name shown in its
-- PDFs. Load with a UTF-8 client connection (SET NAMES utf8mb4); the tables are cp1250.

-- A one-page PDF; its 48 '#' are replaced by a label padded to the same width, so the
-- cross-reference offsets stay right.
SET @pdf = CONCAT(
  '%PDF-1.4\n',
  '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n',
  '2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n',
  '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R ',
  '/Resources << /Font << /F1 5 0 R >> >> >>\nendobj\n',
  '4 0 obj\n<< /Length 80 >>\nstream\n',
  'BT /F1 18 Tf 56 780 Td (', REPEAT('#', 48), ') Tj ET\n',
  'endstream\nendobj\n',
  '5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n',
  'xref\n0 6\n',
  '0000000000 65535 f \n',
  '0000000009 00000 n \n',
  '0000000058 00000 n \n',
  '0000000115 00000 n \n',
  '0000000241 00000 n \n',
  '0000000370 00000 n \n',
  'trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n467\n%%EOF\n');
SET @rok = YEAR(CURDATE());

CREATE TABLE doklady (
  id INT AUTO_INCREMENT PRIMARY KEY,
  typ INT NOT NULL,
  cislodokladu VARCHAR(20) NOT NULL,
  objednavka VARCHAR(20),
  obsah LONGBLOB,
  KEY doklady_cislodokladu (cislodokladu),
  KEY doklady_objednavka (objednavka),
  KEY doklady_typ (typ)
) DEFAULT CHARSET=cp1250;

CREATE TABLE smlouvy_doklady (
  id INT AUTO_INCREMENT PRIMARY KEY,
  smlouvacislo VARCHAR(20) NOT NULL,
  obsah LONGBLOB,
  KEY smlouvy_doklady_smlouvacislo (smlouvacislo)
) DEFAULT CHARSET=cp1250;

CREATE TABLE adresar (
  id INT AUTO_INCREMENT PRIMARY KEY,
  ico VARCHAR(12),
  nazevpodni VARCHAR(100),
  sidlo VARCHAR(100),
  psc VARCHAR(10),
  posta VARCHAR(60),
  KEY adresar_nazevpodni (nazevpodni)
) DEFAULT CHARSET=cp1250;

-- Invoices (typ 6) of this year and last year, one without a PDF and one with an empty one.
INSERT INTO doklady (typ, cislodokladu, objednavka, obsah) VALUES
  (6, CONCAT(@rok, '000123'), NULL,
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Faktura ', @rok, '000123 - ', @firma), 48, ' '))),
  (6, CONCAT(@rok - 1, '000123'), NULL,
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Faktura ', @rok - 1, '000123 - ', @firma), 48, ' '))),
  (6, CONCAT(@rok, '000200'), NULL, NULL),
  (6, CONCAT(@rok, '000201'), NULL, '');

-- Orders. Under each shared number the lower types are stored first, so only an ordering by
-- typ picks the highest. 1100000777 has another order number; the last two rows share their
-- numbers but are no order types.
INSERT INTO doklady (typ, cislodokladu, objednavka, obsah) VALUES
  (1, '1100000123', '1100000123',
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Objednavka 1100000123 typ 1 - ', @firma), 48, ' '))),
  (3, '1100000123', '1100000123',
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Objednavka 1100000123 typ 3 - ', @firma), 48, ' '))),
  (1, '1200000456', '1200000456',
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Objednavka 1200000456 typ 1 - ', @firma), 48, ' '))),
  (2, '1200000456', '1200000456',
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Objednavka 1200000456 typ 2 - ', @firma), 48, ' '))),
  (2, '1100000777', '1100000778',
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Objednavka 1100000777 typ 2 - ', @firma), 48, ' '))),
  (5, '1200000888', '1200000888',
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Doklad 1200000888 typ 5 - ', @firma), 48, ' '))),
  (6, '1200000999', '1200000999',
   REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Faktura 1200000999 - ', @firma), 48, ' ')));

-- A blob of several transfer chunks whose length is no multiple of them: the start of the
-- large blob of company_big.sql (block n of 4 KiB is SHA-256("blok<n>") repeated 128 times).
SET SESSION group_concat_max_len = 1048576;
INSERT INTO doklady (typ, cislodokladu, objednavka, obsah)
  SELECT 6, CONCAT(@rok, '000300'), NULL,
         LEFT(GROUP_CONCAT(REPEAT(UNHEX(SHA2(CONCAT('blok', seq), 256)), 128) ORDER BY seq SEPARATOR ''), 700001)
  FROM seq_0_to_170;

INSERT INTO smlouvy_doklady (smlouvacislo, obsah) VALUES
  ('87654321', REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Smlouva 87654321 - ', @firma), 48, ' '))),
  ('12345678', REPLACE(@pdf, REPEAT('#', 48), RPAD(CONCAT('Smlouva 12345678 - ', @firma), 48, ' '))),
  ('11223344', NULL);

INSERT INTO adresar (ico, nazevpodni, sidlo, psc, posta) VALUES
  ('12345679', 'Novák s.r.o.', 'Dlouhá 5', '11000', 'Praha 1'),
  ('25596641', 'NOVOTNÝ', 'Hlavní 3', '60200', 'Brno'),
  ('10000071', 'Šťastný a syn', 'Nová 12', '37001', 'České Budějovice'),
  ('10000020', 'Žluťoučký kůň a.s.', 'Úpická 7', '50002', 'Hradec Králové'),
  ('00006947', 'Alfa Beta', 'Krátká 1', NULL, 'Plzeň'),
  ('00023221', 'Hospoda "U Lva"; Kovář''s \\ syn', 'Náměstí 1', '28002', 'Kolín');
