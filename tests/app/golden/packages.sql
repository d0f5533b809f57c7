-- exit: 1
-- A package as sample-schema code scripts ship it: a header with constants, a variable and
-- public members, a body with private helpers and an initialisation section; calls from PL/SQL and
-- SQL, the session's state, the dictionary, a broken body and SHOW ERRORS, and the drops.
whenever sqlerror continue
set serveroutput on
create table orders_pk (id number(6) primary key, amount number(10,2));
create or replace package order_api as
  c_vat constant number := 0.25;
  g_placed number := 0;
  procedure place (p_id number, p_amount number);
  function gross (p_amount number) return number;
end order_api;
/
create or replace package body order_api as
  g_trace varchar2(100);
  procedure trace (p_text varchar2) is
  begin
    g_trace := g_trace || p_text || ' ';
  end trace;
  procedure place (p_id number, p_amount number) is
  begin
    if p_amount <= 0 then
      raise_application_error(-20100, 'amount must be positive');
    end if;
    insert into orders_pk values (p_id, p_amount);
    g_placed := g_placed + 1;
    trace('#' || p_id);
    dbms_output.put_line('placed:' || g_trace);
  end place;
  function gross (p_amount number) return number is
  begin
    return round(p_amount * (1 + c_vat), 2);
  end gross;
begin
  g_trace := 'init';
end order_api;
/
exec order_api.place(1, 100)
exec order_api.place(2, 40)
exec order_api.place(3, -1)
select id, order_api.gross(amount) as gross from orders_pk order by id;
begin
  dbms_output.put_line(order_api.g_placed || ' orders, vat ' || order_api.c_vat);
end;
/
exec order_api.helper
select object_name, object_type, status from user_objects where object_name = 'ORDER_API' order by object_type;
select type, line, text from user_source where name = 'ORDER_API' and line = 1 order by type;
create or replace package body order_api as
  procedure place (p_id number, p_amount number) is
  begin
    no_such_step(p_id);
  end place;
  function gross (p_amount number) return number is
  begin
    return p_amount;
  end gross;
end order_api;
/
show errors
exec order_api.place(4, 10)
drop package body order_api;
drop package order_api;
select count(*) from user_objects where object_name = 'ORDER_API';
