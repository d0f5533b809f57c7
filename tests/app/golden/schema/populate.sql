prompt Loading rows
insert into categories (category_id, name, code) values (1, 'Hand tools', 'HND');
insert into categories values (2, 'Power tools', 'PWR', null);
insert into categories (category_id, name, code, parent_id)
  select 3, 'Saws', 'SAW', 2 from dual
  union all
  select 4, 'Clamps', 'CLP', 1 from dual;

insert all
  into members (full_name, email, joined_on, level_code, deposit) values ('Ada Kettle', 'ada@example.org', to_date('2025-01-15', 'YYYY-MM-DD'), 'M', 50)
  into members (full_name, email, joined_on, level_code, deposit) values ('Bram Oakes', 'bram@example.org', to_date('2025-06-01', 'YYYY-MM-DD'), 'S', 20)
  into members (full_name, email, joined_on, level_code) values ('Cleo Marsh', null, to_date('2026-02-10', 'YYYY-MM-DD'), 'B')
select * from dual;

insert into tools (category_id, name, serial_no, price, hourly_rate, wear, bought_at, service_every, warranty)
  values (3, 'Table saw', hextoraw('0A1B2C3D'), 849.5, 4.25, 0.125, timestamp '2024-03-01 09:30:00.250',
          interval '90' day, interval '2' year);
insert into tools (category_id, name, price, hourly_rate, service_every, warranty)
  values (1, 'Block plane', 79.99, 0.5, interval '365' day, interval '1-6' year to month);
insert into tools (category_id, name, price, hourly_rate, status)
  values (4, 'Bar clamp set', 120, 0.75, 'REPAIR');
insert into tools (category_id, name, price, hourly_rate) values (2, 'Cordless drill', 199, 1.5);

insert into loans values (loans_seq.nextval, 1, 100, to_date('2026-03-02', 'YYYY-MM-DD'), to_date('2026-03-09', 'YYYY-MM-DD'), null, null);
insert into loans values (loans_seq.nextval, 2, 101, to_date('2026-03-03', 'YYYY-MM-DD'), to_date('2026-03-05', 'YYYY-MM-DD'), to_date('2026-03-05', 'YYYY-MM-DD'), 1.5);
insert into loans values (loans_seq.nextval, 4, 102, to_date('2026-03-04', 'YYYY-MM-DD'), to_date('2026-03-11', 'YYYY-MM-DD'), null, null);
update tools set status = 'OUT' where tool_id in (1, 4);
commit;
