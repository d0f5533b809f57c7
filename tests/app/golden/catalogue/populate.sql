prompt Loading rows
insert into brands values (1, 'Fjordline');
insert into brands values (2, 'Harrow & Sons');

insert into products values (10, 1, 'Trail Lamp', 24.50,
  '{"colour":"amber","sizes":["S","L"],
    "reviews":[{"reviewer":"mara","rating":5,"review":"Bright and light","tags":["bright","light"]},
               {"reviewer":"olu","rating":3,"review":"Strap wore out","tags":["strap"]}]}');
insert into products values (20, 2, 'Camp Kettle', 31.00,
  '{"colour":"steel","sizes":["M"],
    "reviews":[{"reviewer":"ines","rating":4,"review":"Boils fast"}]}');
insert into products values (30, 2, 'Folding Stool', 18.25,
  '{"colour":"green","reviews":[]}');

insert into shipments values (500, date '2026-11-02',
  '{"carrier":"Northway","lines":[{"product":10,"qty":3},{"product":30,"qty":1}]}');
insert into shipments values (501, date '2026-11-09',
  '{"carrier":"Bay Freight","lines":[{"product":20,"qty":2}]}');
commit;
