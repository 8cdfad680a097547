-- Firma A's database, on the directory's server; company.sql follows to fill it.
CREATE DATABASE firma_a DEFAULT CHARACTER SET cp1250;
CREATE USER 'android_a'@'127.0.0.1' IDENTIFIED BY 'Heslo-A-5v';
GRANT SELECT ON firma_a.* TO 'android_a'@'127.0.0.1';
USE firma_a;
SET @firma = 'Firma A';
