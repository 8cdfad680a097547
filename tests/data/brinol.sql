-- Directory database: for each client company, where its own database lies.
-- Before this file the loader sets @port_same (this server's port), @port_second (the second
-- server's port) and @port_dead (a port nothing listens on), as texts.
-- Load with a UTF-8 client connection (SET NAMES utf8mb4).

CREATE DATABASE brinol DEFAULT CHARACTER SET cp1250;

CREATE TABLE brinol.firmy (
  id INT AUTO_INCREMENT PRIMARY KEY,
  ico VARCHAR(12) NOT NULL,
  nazev VARCHAR(100),
  host VARCHAR(100),
  port VARCHAR(10),
  `database` VARCHAR(64),
  user_android VARCHAR(64),
  pass_android VARCHAR(64),
  KEY firmy_ico (ico)
) DEFAULT CHARSET=cp1250;

INSERT INTO brinol.firmy (ico, nazev, host, port, `database`, user_android, pass_android) VALUES
  ('27082440', 'Firma A', '127.0.0.1', @port_same, 'firma_a', 'android_a', 'Heslo-A-5v'),
  ('25596641', 'Firma B', 'localhost', @port_second, 'firma_b', 'android_b', 'Heslo-B-8k'),
  ('45274649', 'Prázdný port', '127.0.0.1', '', 'firma_a', 'android_a', 'Heslo-A-5v'),
  ('60193336', 'Port není číslo', '127.0.0.1', '33O6', 'firma_a', 'android_a', 'Heslo-A-5v'),
  ('26185610', 'Mrtvý port', '127.0.0.1', @port_dead, 'firma_a', 'android_a', 'Heslo-A-5v'),
  ('47114983', 'Špatné heslo', '127.0.0.1', @port_same, 'firma_a', 'android_a', 'Spatne-heslo-1'),
  ('00177041', 'Chybí databáze', '127.0.0.1', @port_same, 'firma_neni', 'android_a', 'Heslo-A-5v');

CREATE USER 'aujczrwpung'@'127.0.0.1' IDENTIFIED BY 'Brinol-7q!Xa';
GRANT SELECT ON brinol.* TO 'aujczrwpung'@'127.0.0.1';
