-- Firma B's database, on the second server; company.sql follows to fill it.
CREATE DATABASE firma_b DEFAULT CHARACTER SET cp1250;
CREATE USER 'android_b'@'127.0.0.1' IDENTIFIED BY 'Heslo-B-8k';
GRANT SELECT ON firma_b.* TO 'android_b'@'127.0.0.1';
USE firma_b;
SET @firma = 'Firma B';
